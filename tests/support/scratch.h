#pragma once

// Where tests write their files: under the folder run_with_display.sh makes
// for the run, or, for a program run on its own, a folder made for it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <wx/string.h>

namespace scratch_detail
{
// Removes a folder this process made itself when the process ends.
struct OwnFolder
{
    std::string path;
    ~OwnFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
} // namespace scratch_detail

/// The run's scratch folder.
inline std::string ScratchFolder()
{
    if (const char* scratch = std::getenv("ARVELO_TEST_SCRATCH"))
        return scratch;
    static const scratch_detail::OwnFolder own = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp ? tmp : "/tmp") + "/arvelo-test.XXXXXX";
        if (!mkdtemp(folder.data()))
        {
            std::perror("cannot create a scratch folder");
            std::abort();
        }
        return scratch_detail::OwnFolder{folder};
    }();
    return own.path;
}

/// A path in the run's scratch folder.
inline wxString ScratchPath(const wxString& name)
{
    return wxString(ScratchFolder().c_str(), wxConvFile) + "/" + name;
}

/// An empty folder of the given name in the scratch folder, made afresh; empty
/// when it cannot be made.
inline std::string FreshFolder(const std::string& name)
{
    const std::string folder = ScratchFolder() + "/" + name;
    std::error_code failed;
    std::filesystem::remove_all(folder, failed);
    if (!std::filesystem::create_directories(folder, failed) || failed)
        return std::string();
    return folder;
}
