/*
 * Brings a file to import into memory as UTF-8 text, or refuses it with a Warning that names it. A
 * name is opened as a descriptor, SizeOf refuses what is irregular or too large, ReadInto fills a
 * buffer of that size, and ReadBytes drops a UTF-8 byte order mark and closes the descriptor.
 * ReadText adds the check for NULs and stray bytes, which ReadUnchecked leaves to its caller.
 * AsUtf8 is the lenient way, for bytes already in memory: it decodes UTF-16 and Windows-1252 where
 * CheckText would throw.
 */
#include "storage/import_source.h"

#include <cerrno>
#include <cstdint>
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

// What Windows-1252 puts at 0x80 to 0x9F; the five bytes it leaves unused
// stay the control characters of the same number, as browsers read them.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void FromWindows1252(std::string_view text, std::string& out)
{
    out.clear();
    // The spare eighth is for bytes that grow: 0x80 becomes U+20AC, three bytes in UTF-8.
    out.reserve(text.size() + text.size() / 8);
    for (const char byte : text)
    {
        const auto c = static_cast<unsigned char>(byte);
        // From 0xA0 on the byte is its own code point, 0xE9 being U+00E9; below that the table
        // decides, so 0x93 gives U+201C.
        if (c < 0x80)
            out += byte;
        else
            AppendUtf8(out, c < 0xA0 ? Windows1252High[c - 0x80] : c);
    }
}

/// Decodes UTF-16 in the byte order given; false, with out as far as it
/// got, at a lone surrogate or an odd byte at the end.
bool FromUtf16(std::string_view text, bool bigEndian, std::string& out)
{
    out.clear();
    out.reserve(text.size() / 2);
    // Needs i + 1 inside text. The bytes go through unsigned char so that one above 0x7F is not
    // sign-extended into the other half.
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(text[i]);
        const auto second = static_cast<unsigned char>(text[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::size_t i = 0;
    for (; i + 1 < text.size(); i += 2)
    {
        std::uint32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            // A pair takes the four bytes from i to i + 3.
            if (i + 3 >= text.size())
                return false;
            const std::uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, c);
    }
    // With an odd length the loop stops one byte short of the end.
    return i == text.size();
}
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
    // Closes fd on every way out, also when SizeOf or ReadInto throws.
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
    // Open has given up ownership, so a refusal by SizeOf would leak the descriptor unless it is
    // closed here.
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
    // After Release the LocalFile no longer closes the descriptor when it goes out of scope.
    return file.Release();
}

std::size_t ImportSource::SizeOf(const wxString& fileName, int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
        ThrowWarning(fileName + ": " + SystemErrorText(errno));
    // This also sets the descriptor back to blocking reads, which ReadInto counts on: it takes
    // EAGAIN for a failure.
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
    // One read may return less than was asked for, so it goes on until the buffer is full or the
    // file ends, which happens early when the file has shrunk since its size was taken.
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
    // A NUL is valid UTF-8, so it needs a search of its own; coming first, it also decides the
    // message when both faults are present.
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

std::string_view ImportSource::AsUtf8(const wxString& fileName, std::string_view text,
                                      std::string& decoded, std::vector<wxString>& notices)
{
    // Neither 0xFF nor 0xFE occurs in UTF-8, so no UTF-8 text is mistaken for UTF-16 here.
    const bool little = text.starts_with("\xFF\xFE");
    if (little || text.starts_with("\xFE\xFF"))
    {
        // On failure decoded holds the text before the fault, so its last line is the one to name.
        if (!FromUtf16(text.substr(2), !little, decoded))
            Fail(fileName, TextLines::LineAt(decoded, decoded.size()), "not UTF-16 text");
        CheckText(fileName, decoded);
        return decoded;
    }
    // Must come before the fallback, since Windows-1252 would accept a NUL like any other byte.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        Fail(fileName, TextLines::LineAt(text, nul), "a binary file, not text");
    const std::size_t stray =
        FirstStrayByte(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (stray == text.size())
        return text;
    // Only the first stray line is named, but the whole text is decoded anew, valid UTF-8
    // sequences included.
    notices.push_back("line " + std::to_string(TextLines::LineAt(text, stray)) +
                      ": not UTF-8 text; read as Windows-1252");
    FromWindows1252(text, decoded);
    return decoded;
}
