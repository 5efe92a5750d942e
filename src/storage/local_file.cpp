#include "storage/local_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "storage/exception.h"

namespace
{
// The one folder error kept as the system words it: opening a folder as a
// notes file is an everyday slip, not a file of a strange kind.
bool IsOther(unsigned mode)
{
    return !S_ISREG(mode) && !S_ISDIR(mode);
}

// Reading may wait from here on, as it does for any regular file.
bool ClearNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}
} // namespace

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
    if (S_ISDIR(info.st_mode))
    {
        m_error = EISDIR;
        return;
    }
    if (IsOther(info.st_mode))
    {
        m_mode = info.st_mode;
        return;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        m_error = errno;
        return;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ClearNonBlocking(fd))
    {
        m_error = errno;
        if (S_ISDIR(info.st_mode))
            m_error = EISDIR;
        else if (IsOther(info.st_mode))
            m_mode = info.st_mode;
        close(fd);
        return;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(info.st_size);
}

LocalFile::LocalFile(LocalFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error), m_mode(other.m_mode),
      m_size(other.m_size)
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

wxString LocalFile::NotRegular(unsigned mode)
{
    if (S_ISREG(mode))
        return wxString();
    const char* kind = S_ISFIFO(mode)                   ? "a named pipe"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISDIR(mode)                  ? "a folder"
                                                        : "something else";
    return wxString("it is not a regular file but ") + kind;
}
