#pragma once

// Whole files as bytes, for tests and the fuzzer: no test framework.

#include <fstream>
#include <iterator>
#include <string>

#include <wx/string.h>

/// A file name as the system takes it, from whichever string the caller holds.
struct FilePath
{
    FilePath(const char* path) : native(path) {}
    FilePath(const std::string& path) : native(path) {}
    FilePath(const wxString& path) : native(path.fn_str()) {}

    std::string native;
};

/// The file's bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const FilePath& path)
{
    std::ifstream in(path.native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Replaces the file with bytes; false when they could not all be written.
inline bool WriteFileBytes(const FilePath& path, const std::string& bytes)
{
    std::ofstream out(path.native, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}
