#include "storage/unpack_limit.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <unistd.h>

#include <wx/filename.h>

namespace
{
// What is read is held again as the tree, and a note once more in the
// editor: room for that several times over, and for everything else.
constexpr std::uint64_t Share = 8;

std::atomic<std::uint64_t> assumed{0};

// MemAvailable counts the caches the kernel would give up; free pages alone
// are a fallback for kernels that do not report it.
std::uint64_t SystemAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kibibytes = 0;
    while (meminfo >> key >> kibibytes)
    {
        if (key == "MemAvailable:")
            return kibibytes * 1024;
        meminfo.ignore(64, '\n');
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
               : 0;
}
} // namespace

std::uint64_t UnpackLimit::Available()
{
    const std::uint64_t standIn = assumed.load();
    return standIn ? standIn : SystemAvailable();
}

std::uint64_t UnpackLimit::Bytes()
{
    return std::max(Floor, Available() / Share);
}

void UnpackLimit::AssumeAvailable(std::uint64_t bytes)
{
    assumed.store(bytes);
}

wxString UnpackLimit::Refusal(std::uint64_t limit)
{
    return "Compressed file would become more than " +
           wxFileName::GetHumanReadableSize(wxULongLong(limit), "0 B", 1, wxSIZE_CONV_SI) +
           " when unpacked: too large for the memory available";
}
