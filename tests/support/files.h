#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/string.h>

inline std::string ReadFileBytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// A path in the test run's scratch folder.
inline wxString ScratchPath(const wxString& name)
{
    const char* scratch = std::getenv("ARVELO_TEST_SCRATCH");
    return wxString(scratch ? scratch : "/tmp") + "/" + name;
}

inline bool IsGzip(const std::string& bytes)
{
    return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}
