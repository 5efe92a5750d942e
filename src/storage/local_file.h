#pragma once

#include <wx/string.h>

/// A file named by a local path, open for reading only when it is a regular
/// file: a named pipe, a socket or a device could keep a read waiting for
/// ever or never end, so it is refused before anything is read. The name is
/// never taken for a URL.
class LocalFile
{
public:
    /// Opens path without waiting on whatever it names; see IsOpen.
    explicit LocalFile(const char* path);
    LocalFile(LocalFile&& other) noexcept;
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;
    LocalFile& operator=(LocalFile&&) = delete;
    ~LocalFile();

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    /// Hands the descriptor over to the caller, who closes it.
    int Release();

    /// The name leads nowhere: no such file, or a folder on the way is none.
    bool IsMissing() const;
    /// Why the file is not open, in the words that follow its name: the
    /// system's reason, or what it is instead of a regular file.
    wxString Reason() const;

    /// Refuses fd, opened without waiting, unless it is a regular file, which
    /// it then reads as usual; the words Reason would give, empty when it is one.
    static wxString CheckRegular(int fd);
    /// What a file of this type (st_mode) is instead of a regular file, in
    /// the words that follow its name.
    static wxString NotRegular(unsigned mode);

private:
    void Refuse(unsigned mode);

    int m_fd = -1;
    int m_error = 0;
    unsigned m_mode = 0;
};
