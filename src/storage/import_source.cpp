#include "storage/import_source.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "storage/exception.h"
#include "storage/local_file.h"
#include "storage/text_lines.h"
#include "storage/unpack_limit.h"
#include "storage/utf8.h"

namespace
{
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
} // namespace

std::string ImportSource::ReadText(const wxString& fileName)
{
    return ReadText(fileName, Open(fileName));
}

std::string ImportSource::ReadText(const wxString& fileName, int fd)
{
    const FileBytes bytes = ReadBytes(fileName, fd);
    CheckText(fileName, bytes.View());
    return std::string(bytes.View());
}

FileBytes ImportSource::ReadUnchecked(const wxString& fileName)
{
    return ReadBytes(fileName, Open(fileName));
}

FileBytes ImportSource::ReadBytes(const wxString& fileName, int fd)
{
    const std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { close(*f); });
    FileBytes bytes(SizeOf(fileName, fd));
    const std::size_t size = ReadInto(fileName, fd, bytes.Data(), bytes.Capacity());
    const bool marked = std::string_view(bytes.Data(), size).starts_with(ByteOrderMark);
    bytes.Keep(marked ? ByteOrderMark.size() : 0, size);
    return bytes;
}

int ImportSource::OpenChecked(const wxString& fileName)
{
    const int fd = Open(fileName);
    try
    {
        SizeOf(fileName, fd);
    }
    catch (...)
    {
        close(fd);
        throw;
    }
    return fd;
}

int ImportSource::Open(const wxString& fileName)
{
    LocalFile file(fileName.fn_str());
    if (!file.IsOpen())
        ThrowWarning(fileName + ": " + file.Reason());
    return file.Release();
}

std::size_t ImportSource::SizeOf(const wxString& fileName, int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
        ThrowWarning(fileName + ": " + SystemErrorText(errno));
    if (const wxString refused = LocalFile::CheckRegular(fd); !refused.empty())
        ThrowWarning(fileName + ": " + refused);
    const std::uint64_t limit = UnpackLimit::Bytes();
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        ThrowWarning(
            fileName + ": too large to import, more than " +
            wxFileName::GetHumanReadableSize(wxULongLong(limit), "0 B", 1, wxSIZE_CONV_SI));
    return static_cast<std::size_t>(info.st_size);
}

std::size_t ImportSource::ReadInto(const wxString& fileName, int fd, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t got = read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowWarning(fileName + ": " + SystemErrorText(errno));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void ImportSource::CheckText(const wxString& fileName, std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        Fail(fileName, TextLines::LineAt(text, nul), "a binary file, not text");
    const std::size_t stray =
        FirstStrayByte(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (stray != text.size())
        Fail(fileName, TextLines::LineAt(text, stray), "not UTF-8 text");
}

void ImportSource::Fail(const wxString& fileName, std::size_t line, const wxString& reason)
{
    ThrowWarning(fileName + ":" + std::to_string(line) + ": " + reason);
}
