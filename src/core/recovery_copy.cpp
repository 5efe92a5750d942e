/*
 * Turns a document snapshot into a line-and-byte-count format and back. Write sends the header,
 * the nodes and the "end" line through Output, which sums the bytes as they pass. ReadFrom loads
 * the file into memory and walks it with Input in the same order, so a change to one side's order
 * or fields needs the same change on the other. The result is built in a separate object and moved
 * into this one only after the last check, so a failed read leaves the object as it was.
 */
#include "core/recovery_copy.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <zlib.h>

#include "storage/safe_file_writer.h"
#include "storage/utf8.h"

namespace
{
// The first line names the format; a later format gets a new number.
constexpr std::string_view Magic = "Arvelo recovery copy 1\n";
// Enough for the lines before the nodes, the longest file name included.
constexpr std::size_t HeaderLimit = 64 * 1024;
// The flag is looked at before nodes 0, 256, 512 and so on, so a cancel waits for at most 256
// nodes to be written.
constexpr std::size_t NodesPerCancelCheck = 256;

// Walks the text one character at a time; a decoded length of 0 means malformed input. Empty text
// passes.
bool IsUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    std::uint32_t c;
    while (at < text.size())
    {
        const std::size_t length = DecodeUtf8(bytes + at, text.size() - at, c);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// zlib counts in uInt; a note may be larger.
unsigned long Checksum(unsigned long crc, std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();)
    {
        // A note of 1.5 GiB goes in as 1 GiB and then 0.5 GiB. The running crc makes the result
        // the same as for one pass.
        const std::size_t slice = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        crc =
            crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(slice));
        at += slice;
    }
    return crc;
}

std::string ChecksumText(unsigned long crc)
{
    char text[16];
    // Padded to eight digits, so a sum of 0x2a becomes "0000002a". ReadFrom compares the texts, so
    // the width must stay fixed.
    std::snprintf(text, sizeof text, "%08lx", crc);
    return text;
}

std::string ChecksumText(std::string_view bytes)
{
    return ChecksumText(Checksum(crc32(0, nullptr, 0), bytes));
}

/// Writes through the file and keeps the checksum of all that went by.
class Output
{
public:
    // Starts from the same value as ChecksumText does for a whole run of bytes; the two sums could
    // not match otherwise.
    explicit Output(SafeFileWriter& file) : m_file(file), m_crc(crc32(0, nullptr, 0)) {}

    bool Put(std::string_view bytes)
    {
        m_crc = Checksum(m_crc, bytes);
        return m_file.Write(bytes.data(), bytes.size());
    }
    bool Line(std::string_view key, const std::string& value)
    {
        return Put(key) && Put(" ") && Put(value) && Put("\n");
    }
    unsigned long Crc() const { return m_crc; }

private:
    SafeFileWriter& m_file;
    unsigned long m_crc;
};

/// Reads the copy's lines and byte runs in order; any surprise fails it.
class Input
{
public:
    explicit Input(std::string_view data) : m_data(data) {}

    bool Expect(std::string_view bytes)
    {
        // m_at never passes the end of the data, so substr cannot throw. Too few bytes left simply
        // compare unequal, and the position moves only on a match.
        if (m_data.substr(m_at, bytes.size()) != bytes)
            return false;
        m_at += bytes.size();
        return true;
    }
    /// "key value\n", the value handed back without its line end.
    bool Line(std::string_view key, std::string_view& value)
    {
        if (!Expect(key) || !Expect(" "))
            return false;
        // A last line without its line end is a copy cut short and fails. The value is a view into
        // the data and is valid only as long as that is.
        const std::size_t end = m_data.find('\n', m_at);
        if (end == std::string_view::npos)
            return false;
        value = m_data.substr(m_at, end - m_at);
        m_at = end + 1;
        return true;
    }
    template <typename T> bool Number(std::string_view key, T& number)
    {
        std::string_view value;
        return Line(key, value) && ParseNumber(value, number);
    }
    bool Bytes(std::size_t count, std::string& out)
    {
        // The count comes from the file and may be huge. Subtracting cannot wrap, where m_at +
        // count could, and nothing is allocated before the check.
        if (m_data.size() - m_at < count)
            return false;
        out.assign(m_data.substr(m_at, count));
        m_at += count;
        return true;
    }
    std::size_t Position() const { return m_at; }

    template <typename T> static bool ParseNumber(std::string_view text, T& number)
    {
        const char* end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, number);
        // The whole text must be the number: "", "12x" and a value too large for T all fail. For
        // "12x" the number is already set to 12, so callers must not use it after false.
        return !text.empty() && result.ec == std::errc() && result.ptr == end;
    }

private:
    std::string_view m_data;
    std::size_t m_at = 0;
};

std::string Text(long long number)
{
    return std::to_string(number);
}

bool ReadFile(const std::string& path, std::size_t limit, std::string& data)
{
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return false;
    data.clear();
    char buffer[65536];
    std::size_t count;
    // The last read may go past the limit, so the excess is cut off below. Reaching the limit is
    // no failure: a header-only read gets just the start of a larger file.
    while (data.size() < limit && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (data.size() > limit)
        data.resize(limit);
    return !failed;
}

bool ReadNode(Input& in, ArveloDocumentSnapshot& document)
{
    std::string_view value;
    if (!in.Line("node", value))
        return false;
    // "depth labelBytes noteBytes", the note's count "-" for a node without one.
    const std::size_t first = value.find(' ');
    // For "1 5 12" the spaces are at 1 and 3: depth 1, a label of 5 bytes, a note of 12. Without a
    // first space the search must not start at npos + 1, which wraps to 0.
    const std::size_t second = value.find(' ', first == value.npos ? first : first + 1);
    if (first == value.npos || second == value.npos)
        return false;
    ArveloDocumentSnapshot::Node node;
    std::size_t labelSize = 0, noteSize = 0;
    const std::string_view noteField = value.substr(second + 1);
    // "-" and "0" differ: no note, and a note that is empty. For "-" noteSize stays 0, so the read
    // of the note below takes nothing.
    const bool hasNote = noteField != "-";
    if (!Input::ParseNumber(value.substr(0, first), node.depth) ||
        !Input::ParseNumber(value.substr(first + 1, second - first - 1), labelSize) ||
        (hasNote && !Input::ParseNumber(noteField, noteSize)))
        return false;
    std::string label, note;
    // Label and note are taken by count, so they may hold line ends themselves. The line end after
    // them shows that the counts were right.
    if (!in.Bytes(labelSize, label) || !in.Bytes(noteSize, note) || !in.Expect("\n"))
        return false;
    // FromUTF8 gives an empty string for malformed bytes, so without this check a damaged label
    // would silently turn up empty.
    if (!IsUtf8(label) || !IsUtf8(note))
        return false;
    node.label = wxString::FromUTF8(label.data(), label.size());
    if (hasNote)
        node.note = NoteText(note);
    return document.Add(std::move(node));
}
} // namespace

ArveloRecoveryCopy::ArveloRecoveryCopy(const wxString& fileName, int fileType,
                                       const ArveloFileIdentity& identity, std::int64_t time,
                                       ArveloDocumentSnapshot document)
    : m_fileName(ToUtf8(fileName)), m_fileType(fileType), m_identity(identity), m_time(time),
      m_document(std::move(document))
{
}

wxString ArveloRecoveryCopy::GetFileName() const
{
    return wxString::FromUTF8(m_fileName.data(), m_fileName.size());
}

bool ArveloRecoveryCopy::Write(SafeFileWriter& file, const std::atomic<bool>& cancelled) const
{
    Output out(file);
    const auto& nodes = m_document.Nodes();
    // The name goes by its byte count, as "file 6", then "/tmp/a" on the next line, so a name
    // holding a line end survives.
    if (!out.Put(Magic) || !out.Line("file", Text(static_cast<long long>(m_fileName.size()))) ||
        !out.Put(m_fileName) || !out.Put("\n") || !out.Line("type", Text(m_fileType)) ||
        !out.Line("time", Text(m_time)) || !out.Line("identity", m_identity.ToText()) ||
        !out.Line("nodes", Text(static_cast<long long>(nodes.size()))))
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        if (i % NodesPerCancelCheck == 0 && cancelled)
            return false;
        const auto& node = nodes[i];
        const std::string label = ToUtf8(node.label);
        // Owns the converted bytes that note points into, so it must live until they are written.
        std::string widened;
        std::string_view note;
        if (node.note && node.note->IsLatin1())
            note = widened = node.note->Utf8();
        else if (node.note)
            note = node.note->Bytes();
        // The sizes count the bytes as written: a Latin-1 "é" is one character but two bytes in
        // UTF-8, so the note is converted first. A childless "abc" at depth 1 without a note gives
        // "node 1 3 -".
        const std::string sizes =
            Text(static_cast<long long>(node.depth)) + " " +
            Text(static_cast<long long>(label.size())) + " " +
            (node.note ? Text(static_cast<long long>(note.size())) : "-");
        if (!out.Line("node", sizes) || !out.Put(label) || (node.note && !out.Put(note)) ||
            !out.Put("\n"))
            return false;
    }
    // The sum is taken before the "end" line goes out, so it does not cover that line. The flag is
    // checked once more because a cancel may have come after the last check in the loop.
    return out.Line("end", ChecksumText(out.Crc())) && !cancelled;
}

bool ArveloRecoveryCopy::WriteTo(const std::string& path, const std::atomic<bool>& cancelled) const
{
    SafeFileWriter file(path, SafeFileWriter::Compression::None, 0600);
    // Commit comes last and only after a full write, so a failed or cancelled one never gets that
    // far.
    return file.IsOk() && Write(file, cancelled) && file.Commit();
}

bool ArveloRecoveryCopy::ReadFrom(const std::string& path, Read what)
{
    std::string data;
    // A header-only read leaves the document empty and checks no checksum; its fields may come
    // from a copy that a whole read would refuse.
    if (!ReadFile(path, what == Read::HeaderOnly ? HeaderLimit : std::string::npos, data))
        return false;
    Input in(data);
    ArveloRecoveryCopy copy;
    std::size_t nameSize = 0, count = 0;
    std::string_view identity;
    if (!in.Expect(Magic) || !in.Number("file", nameSize) || !in.Bytes(nameSize, copy.m_fileName) ||
        !in.Expect("\n") || !IsUtf8(copy.m_fileName) || !in.Number("type", copy.m_fileType) ||
        copy.m_fileType < 0 || copy.m_fileType > 2 || !in.Number("time", copy.m_time) ||
        !in.Line("identity", identity) || !in.Number("nodes", count))
        return false;
    copy.m_identity = ArveloFileIdentity::FromText(std::string(identity));
    if (what == Read::Whole)
    {
        // The count is not used to reserve memory: one that is too large fails at the first node
        // that is not there.
        for (std::size_t i = 0; i < count; ++i)
            if (!ReadNode(in, copy.m_document))
                return false;
        const std::size_t checked = in.Position();
        std::string_view end;
        // The sum covers everything before the "end" line, as in Write, and bytes after that line
        // fail the copy too.
        if (!in.Line("end", end) || in.Position() != data.size() ||
            end != ChecksumText(std::string_view(data).substr(0, checked)))
            return false;
    }
    *this = std::move(copy);
    return true;
}
