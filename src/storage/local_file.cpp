#include "storage/local_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "storage/exception.h"

namespace
{
// Reading may wait from here on, as it does for any regular file.
bool ClearNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}
} // namespace

wxString LocalFile::NotRegular(unsigned mode)
{
    const char* kind = S_ISLNK(mode)                    ? "a symbolic link"
                       : S_ISFIFO(mode)                 ? "a named pipe"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISDIR(mode)                  ? "a folder"
                                                        : "something else";
    return wxString("it is not a regular file but ") + kind;
}

LocalFile::LocalFile(const char* path)
{
    if (!path || !*path)
    {
        m_error = ENOENT;
        return;
    }
    // Looked at first, so that a device is never opened at all; the open
    // itself does not wait either, in case the name changed in between.
    struct stat info;
    if (stat(path, &info) != 0)
    {
        m_error = errno;
        return;
    }
    if (!S_ISREG(info.st_mode))
    {
        Refuse(info.st_mode);
        return;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        m_error = errno;
        return;
    }
    if (fstat(fd, &info) != 0 || !ClearNonBlocking(fd))
        m_error = errno;
    else if (!S_ISREG(info.st_mode))
        Refuse(info.st_mode);
    else
    {
        m_fd = fd;
        return;
    }
    close(fd);
}

// A folder keeps the system's own words: opening one as a notes file is an
// everyday slip, not a file of a strange kind.
void LocalFile::Refuse(unsigned mode)
{
    if (S_ISDIR(mode))
        m_error = EISDIR;
    else
        m_mode = mode;
}

LocalFile::LocalFile(LocalFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error), m_mode(other.m_mode)
{
}

LocalFile::~LocalFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

int LocalFile::Release()
{
    return std::exchange(m_fd, -1);
}

bool LocalFile::IsMissing() const
{
    return m_error == ENOENT || m_error == ENOTDIR;
}

wxString LocalFile::Reason() const
{
    if (m_mode != 0)
        return NotRegular(m_mode);
    return SystemErrorText(m_error);
}

wxString LocalFile::CheckRegular(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
        return SystemErrorText(errno);
    if (S_ISDIR(info.st_mode))
        return SystemErrorText(EISDIR);
    if (!S_ISREG(info.st_mode))
        return NotRegular(info.st_mode);
    return ClearNonBlocking(fd) ? wxString() : SystemErrorText(errno);
}
