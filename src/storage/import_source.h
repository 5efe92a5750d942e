#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "storage/file_bytes.h"

/// The text of a file to import, checked before any of it becomes nodes.
class ImportSource
{
public:
    /// The file's bytes as UTF-8, without a leading byte order mark. Throws a
    /// Warning naming the file, and the line where there is one, when it
    /// cannot be read or is no regular file (refused before any read), is
    /// larger than the reader's unpack bound, holds a NUL (a binary file) or
    /// is not UTF-8.
    static std::string ReadText(const wxString& fileName);
    /// The same for a file already open, named fileName in messages; takes
    /// over fd and closes it. Anything but a regular file is refused before
    /// it is read.
    static std::string ReadText(const wxString& fileName, int fd);

    /// The file's bytes as ReadText reads them, left unchecked for a reader
    /// that checks them as it goes.
    static FileBytes ReadUnchecked(const wxString& fileName);

    /// The file opened for a reader that reads it itself, refused as
    /// ReadText refuses it before any read; the caller closes it.
    static int OpenChecked(const wxString& fileName);

    /// Throws as ReadText does when text is not UTF-8 free of NULs.
    static void CheckText(const wxString& fileName, std::string_view text);

    /// text as UTF-8 free of NULs, for a reader of files written elsewhere:
    /// as it is when it is UTF-8, decoded after a UTF-16 byte order mark,
    /// and otherwise read as Windows-1252, where every byte is a character,
    /// with a notice naming the first line that is not UTF-8. What it
    /// decodes goes into decoded, which the text returned may then be.
    /// Throws as CheckText does for a NUL, and for UTF-16 that is not.
    static std::string_view AsUtf8(const wxString& fileName, std::string_view text,
                                   std::string& decoded, std::vector<wxString>& notices);

    /// Throws a Warning "file:line: reason".
    [[noreturn]] static void Fail(const wxString& fileName, std::size_t line,
                                  const wxString& reason);

private:
    static int Open(const wxString& fileName);
    /// The file's bytes without a leading byte order mark; takes over fd.
    static FileBytes ReadBytes(const wxString& fileName, int fd);
    /// The file's size, refused when it is no regular file or beyond the bound.
    static std::size_t SizeOf(const wxString& fileName, int fd);
    /// Reads up to size bytes; returns how many there were.
    static std::size_t ReadInto(const wxString& fileName, int fd, char* data, std::size_t size);
};
