/*
 * Writes a notes tree as Markdown headings with notes below them, and reads such text back.
 * Writing goes node by node through PutLabel and PutNote; ReadLabel and ReadNoteLine undo their
 * escapes, so each pair must change together or the round trip breaks. Reading first gets UTF-8
 * from ImportSource::AsUtf8, then sorts the lines by HeadingLevel. Reader adds a node at each
 * heading and only widens a range of the text for other lines; the next heading, or Finish, turns
 * that range into the note of the node before.
 */
#include "storage/markdown_format.h"

#include <algorithm>
#include <optional>

#include "storage/import_source.h"
#include "storage/notes_document.h"
#include "storage/text_lines.h"
#include "storage/text_sink.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Blanks at the edges become entities because ReadLabel trims plain ones. Only the last "#" needs
// a backslash: "a ##" is written "a #\#", where the final run follows a backslash, not a blank,
// and so is not taken for a closing run.
void PutLabel(TextSink& out, std::string_view label)
{
    const std::size_t first = label.find_first_not_of(" \t");
    const std::size_t last = label.find_last_not_of(" \t");
    for (std::size_t i = 0; i < label.size(); ++i)
    {
        const char c = label[i];
        const bool atEdge = first == std::string_view::npos || i < first || i > last;
        if (c == ' ' && atEdge)
            out.Put("&#32;");
        else if (c == '\t' && atEdge)
            out.Put("&#9;");
        else if (c == '\n')
            out.Put("&#10;");
        else if (c == '\r')
            out.Put("&#13;");
        else if (c == '\\')
            out.Put("\\\\");
        else if (c == '&' && i + 1 < label.size() && label[i + 1] == '#')
            out.Put("\\&");
        else if (c == '#' && i + 1 == label.size())
            out.Put("\\#");
        else
            out.Put(c);
    }
}

// A leading "#" could read as a heading, a leading backslash marks an escaped line, and a carriage
// return would end the line.
bool NeedsEscape(std::string_view line)
{
    return (!line.empty() && (line.front() == '#' || line.front() == '\\')) ||
           line.find('\r') != std::string_view::npos;
}

void PutNoteLine(TextSink& out, std::string_view line)
{
    if (!NeedsEscape(line))
    {
        out.Put(line);
        return;
    }
    // This mark covers the whole line, so every backslash after it is doubled: "#1 a\b" becomes
    // "\#1 a\\b".
    out.Put('\\');
    for (char c : line)
    {
        if (c == '\\')
            out.Put("\\\\");
        else if (c == '\r')
            out.Put("\\r");
        else
            out.Put(c);
    }
}

void PutNote(TextSink& out, std::string_view note)
{
    out.Put('\n');
    for (std::size_t start = 0;;)
    {
        // Without a further break end is npos, and substr clips the length to the rest. An empty
        // note thus still puts one empty line.
        const std::size_t end = note.find('\n', start);
        PutNoteLine(out, note.substr(start, end - start));
        out.Put('\n');
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

// Only the entities the writer uses: any other "&" is text.
bool TakeEntity(std::string_view text, std::size_t& i, std::string& out)
{
    static const struct
    {
        std::string_view entity;
        char c;
    } entities[] = {{"&#32;", ' '}, {"&#9;", '\t'}, {"&#10;", '\n'}, {"&#13;", '\r'}};
    // Near the end of text compare clips its range, so an entity cut short just does not match.
    for (const auto& e : entities)
        if (text.compare(i, e.entity.size(), e.entity) == 0)
        {
            out += e.c;
            // Stops on the entity's last character, as the caller's loop steps past it.
            i += e.entity.size() - 1;
            return true;
        }
    return false;
}

bool IsAsciiPunctuation(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// Drops a closing run of "#" only after a blank: "Apples ##" gives "Apples", while "C#" stays
// whole.
std::string_view WithoutClosingSequence(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    const std::size_t run = text.find_last_not_of('#');
    // Holds for empty text too, where both sides are npos.
    if (run == text.size() - 1)
        return text;
    if (run == std::string_view::npos)
        return {};
    if (!IsBlank(text[run]))
        return text;
    text = text.substr(0, run);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Trims before it decodes, so blanks written as entities survive. A backslash before anything but
// ASCII punctuation stays, as in "C:\dir".
std::string ReadLabel(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    text = WithoutClosingSequence(text);
    std::string label;
    label.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && IsAsciiPunctuation(text[i + 1]))
            label += text[++i];
        else if (c != '&' || !TakeEntity(text, i, label))
            label += c;
    }
    return label;
}

// Gathered into the note in runs, not copied line by line.
void ReadNoteLine(std::string_view line, NoteText::Builder& note)
{
    if (line.empty() || line.front() != '\\')
    {
        note.Append(line);
        return;
    }
    // Starts behind the mark; plain is where the run not yet appended begins. In "\#1 a\\b" the
    // pair at 5 appends "#1 a" and one backslash, and plain moves to 7 for the "b".
    std::size_t plain = 1;
    for (std::size_t i = 1; i < line.size(); ++i)
    {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == 'r'))
        {
            note.Append(line.substr(plain, i - plain));
            note.Append(line[++i] == 'r' ? "\r" : "\\");
            plain = i + 1;
        }
    }
    note.Append(line.substr(plain));
}

/// The heading's level, counting from 1, or 0 when line is no heading.
std::size_t HeadingLevel(std::string_view line)
{
    // "## Apples" gives 2 and "#tag" 0. A line of hashes alone is a heading with a blank label; an
    // empty line also ends up at npos, and its size of 0 says no heading.
    const std::size_t level = line.find_first_not_of('#');
    if (level == 0)
        return 0;
    if (level == std::string_view::npos)
        return line.size();
    return IsBlank(line[level]) ? level : 0;
}

bool IsBlankLine(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

/// The lines between a heading and the next, taken from the text itself, so
/// that a note of many lines costs nothing per line: as written, a blank
/// line, the note's lines and a blank line; from elsewhere, whatever is not
/// blank at either end.
std::optional<NoteText> ReadNote(std::string_view body, NoteText::Builder& notes)
{
    // The first pass only finds where the note begins and ends, so nothing is appended to notes
    // when there is none.
    std::size_t count = 0;
    std::size_t firstText = std::string_view::npos;
    std::size_t endText = 0;
    bool firstEmpty = false;
    bool lastEmpty = false;
    TextLines lines(body);
    for (std::string_view line; lines.Next(line); ++count)
    {
        if (count == 0)
            firstEmpty = line.empty();
        lastEmpty = line.empty();
        if (IsBlankLine(line))
            continue;
        firstText = std::min(firstText, count);
        endText = count + 1;
    }
    std::size_t begin = firstText;
    std::size_t end = endText;
    // The form the writer uses: only the outer two lines go, so blank lines of the note itself are
    // kept. A single blank line is first and last at once and means no note, hence the count of at
    // least 2.
    if (count >= 2 && firstEmpty && lastEmpty)
    {
        begin = 1;
        end = count - 1;
    }
    else if (endText == 0)
    {
        return std::nullopt;
    }
    TextLines again(body);
    std::string_view line;
    for (std::size_t i = 0; i < end && again.Next(line); ++i)
    {
        if (i < begin)
            continue;
        // Breaks go between lines, not after the last, and whatever line end the text had becomes
        // "\n".
        if (i > begin)
            notes.Append("\n");
        ReadNoteLine(line, notes);
    }
    return notes.Finish();
}

class Reader
{
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Level must be at least 1. EndNode comes first because the lines gathered belong to the node
    // before, and because it may add a node for text above the first heading. After depth 0, a
    // "####" heading is taken at depth 1.
    void Heading(std::size_t level, std::string_view text)
    {
        EndNode();
        const std::size_t deepest = m_document.Empty() ? 0 : m_lastDepth + 1;
        m_lastDepth = std::min(level - 1, deepest);
        m_document.AddUtf8(m_lastDepth, ReadLabel(text), std::nullopt);
        m_inNode = true;
    }

    /// The line from begin up to next, where the line after it starts.
    void Line(std::size_t begin, std::size_t next)
    {
        // Lines between two headings are adjacent in m_text, so the first begin and the last next
        // describe them all.
        if (m_bodyEnd == 0)
            m_bodyBegin = begin;
        m_bodyEnd = next;
    }

    // Closes the last node, which no heading follows, and moves the document out, so it is the
    // last call on a Reader.
    NotesDocument Finish()
    {
        EndNode();
        return std::move(m_document);
    }

private:
    void EndNode()
    {
        const std::string_view body = m_text.substr(m_bodyBegin, m_bodyEnd - m_bodyBegin);
        if (m_inNode)
        {
            if (std::optional<NoteText> note = ReadNote(body, m_notes))
                m_document.SetNote(m_document.Size() - 1, std::move(*note));
        }
        else if (std::optional<NoteText> before = ReadNote(body, m_notes))
        {
            // Text above the first heading, in Markdown from elsewhere.
            m_document.AddUtf8(0, std::string(), std::move(before));
            m_lastDepth = 0;
        }
        // Without this reset a heading directly after another would get the earlier note again.
        m_bodyBegin = m_bodyEnd = 0;
    }

    // Only a view: the text has to outlive the Reader.
    std::string_view m_text;
    NotesDocument m_document;
    // Notes side by side in shared blocks, as the notes file's reader keeps them.
    NoteText::Builder m_notes;
    // The depth the last node was given, which may be less than its heading asked for.
    std::size_t m_lastDepth = 0;
    // The lines since the last heading, as they stand in m_text; none when m_bodyEnd is 0.
    std::size_t m_bodyBegin = 0;
    std::size_t m_bodyEnd = 0;
    // False until the first heading, while lines have no node to go to.
    bool m_inNode = false;
};
} // namespace

std::string MarkdownFormat::Write(const NotesDocument& document)
{
    std::string text;
    TextSink out(TextSink::AppendTo(text));
    Write(document, out);
    out.Finish();
    return text;
}

void MarkdownFormat::Write(const NotesDocument& document, TextSink& out)
{
    std::string note;
    document.ForEachUtf8(
        [&](std::size_t depth, const std::string& label, const NoteText* noteText) {
            out.Put(depth + 1, '#');
            // A blank label gets no space either, leaving the hashes alone.
            if (!label.empty())
            {
                out.Put(' ');
                PutLabel(out, label);
            }
            out.Put('\n');
            // A null noteText means no note, while an empty note is still written, so the two read
            // back as different.
            if (noteText)
                PutNote(out, noteText->Utf8(note));
            out.Put('\n');
        });
}

NotesDocument MarkdownFormat::Read(std::string_view given, const wxString& fileName,
                                   std::vector<wxString>* notices)
{
    // Declared before text and reader, which may both point into it.
    std::string decoded;
    std::vector<wxString> told;
    const std::string_view text = ImportSource::AsUtf8(fileName, given, decoded, told);
    if (notices)
        notices->insert(notices->end(), told.begin(), told.end());
    Reader reader(text);
    TextLines lines(text);
    // Trails one line behind Offset, so in the loop it is where the current line begins.
    std::size_t start = 0;
    for (std::string_view line; lines.Next(line); start = lines.Offset())
    {
        if (const std::size_t level = HeadingLevel(line))
            reader.Heading(level, line.substr(level));
        else
            reader.Line(start, lines.Offset());
    }
    return reader.Finish();
}
