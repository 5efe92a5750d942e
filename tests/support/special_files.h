#pragma once

// Names that lead to something other than a regular file: reading one could
// wait for ever (a named pipe, a socket) or never end (a device).

#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

struct SpecialFile
{
    std::string path;
    std::string kind; // the words after "is not a regular file but"
};

namespace special_files_detail
{
// Bound from inside the folder: a socket's whole path must fit in a few
// dozen bytes, a test folder's often does not.
inline bool MakeSocket(const std::string& folder, const std::string& name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path)
        return false;
    name.copy(address.sun_path, name.size());
    const int here = open(".", O_PATH | O_CLOEXEC);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool bound = here >= 0 && fd >= 0 && chdir(folder.c_str()) == 0 &&
                 bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Closed, it stays in the folder: a socket no one listens on.
    if (fd >= 0)
        close(fd);
    if (here >= 0)
    {
        bound = fchdir(here) == 0 && bound;
        close(here);
    }
    return bound;
}
} // namespace special_files_detail

/// A named pipe, a socket and a device like /dev/null made in folder, their
/// names ending in extension; empty when one cannot be made.
inline std::vector<SpecialFile> SpecialFilesIn(const std::string& folder,
                                               const std::string& extension = ".xml")
{
    const std::string pipe = "pipe" + extension;
    const std::string socket = "socket" + extension;
    const std::string device = "device" + extension;
    if (mkfifo((folder + "/" + pipe).c_str(), 0600) != 0 ||
        !special_files_detail::MakeSocket(folder, socket) ||
        mknod((folder + "/" + device).c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        return {};
    return {{folder + "/" + pipe, "a named pipe"},
            {folder + "/" + socket, "a socket"},
            {folder + "/" + device, "a device"}};
}

/// The system's own devices that never end or give nothing.
inline std::vector<SpecialFile> SystemDevices()
{
    return {{"/dev/null", "a device"}, {"/dev/zero", "a device"}, {"/dev/urandom", "a device"}};
}
