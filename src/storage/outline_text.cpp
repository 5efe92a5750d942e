/*
 * Turns outline entries into tab-indented lines and parses such lines back. Writing goes through
 * WriteNode, which escapes whatever the parser would otherwise take for indentation, a note, an
 * escape or a line end. Reading cuts the text at "\n" and feeds each line to one Reader, whose
 * stack of indents turns tab counts into depths and whose last entry collects the note lines, so
 * lines must arrive in document order.
 */
#include "storage/outline_text.h"

#include <algorithm>

#include "storage/text_sink.h"

namespace
{
const char Tab = '\t';
const char NoteMark = '|';
const char EscapeMark = '\\';

// Only the first character and line breaks matter: "a\b" goes out as it is, because reading
// unescapes only after a leading backslash. An empty label needs the mark, or its line would be
// skipped as blank.
bool NeedsEscape(std::string_view label)
{
    return label.empty() || label.front() == Tab || label.front() == NoteMark ||
           label.front() == EscapeMark || label.find_first_of("\r\n") != std::string_view::npos;
}

void PutEscaped(TextSink& out, std::string_view text)
{
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out.Put("\\\\");
            break;
        case '\t':
            out.Put("\\t");
            break;
        case '\n':
            out.Put("\\n");
            break;
        case '\r':
            out.Put("\\r");
            break;
        default:
            out.Put(c);
        }
    }
}

std::string Unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A backslash that ends the text has nothing to escape and is kept.
        if (text[i] != EscapeMark || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        // An escape this format never writes stands for itself.
        switch (const char next = text[++i])
        {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += EscapeMark;
            out += next;
        }
    }
    return out;
}

void PutNoteLine(TextSink& out, std::size_t depth, std::string_view line)
{
    out.Put(depth, Tab);
    out.Put(NoteMark);
    // Reading drops a "\r" at the end of a line, so a line holding one must go out escaped.
    if (line.find('\r') != std::string_view::npos)
    {
        out.Put(EscapeMark);
        PutEscaped(out, line);
    }
    else if (!line.empty())
    {
        out.Put(' ');
        out.Put(line);
    }
    out.Put('\n');
}

// The text of a note line after its "|".
std::string NoteLineText(std::string_view rest)
{
    if (rest.empty())
        return std::string();
    if (rest.front() == EscapeMark)
        return Unescaped(rest.substr(1));
    // Only the one space the writer adds goes; further spaces belong to the text.
    if (rest.front() == ' ')
        rest.remove_prefix(1);
    return std::string(rest);
}

std::string LabelText(std::string_view line)
{
    if (!line.empty() && line.front() == EscapeMark)
        return Unescaped(line.substr(1));
    return std::string(line);
}

/// Builds the entries line by line.
class Reader
{
public:
    void Line(std::string_view line)
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A line of tabs alone gives npos, which min turns into the line's length, leaving rest
        // empty.
        const std::size_t tabs = std::min(line.find_first_not_of(Tab), line.size());
        const std::string_view rest = line.substr(tabs);
        if (rest.empty())
            return;
        // The note joins the latest entry, whatever the note line's own indent.
        if (rest.front() == NoteMark && !m_entries.empty())
        {
            AddNoteLine(NoteLineText(rest.substr(1)));
            return;
        }
        // A node's parent is the nearest line above indented less.
        while (!m_indents.empty() && m_indents.back() >= tabs)
            m_indents.pop_back();
        OutlineEntry entry;
        // Tab counts 0, 3, 1 give depths 0, 1, 1: the third line pops the 3 and keeps the 0.
        entry.depth = m_indents.size();
        entry.label = LabelText(rest);
        m_entries.push_back(std::move(entry));
        m_indents.push_back(tabs);
    }

    std::vector<OutlineEntry> Take() { return std::move(m_entries); }

private:
    void AddNoteLine(const std::string& text)
    {
        OutlineEntry& entry = m_entries.back();
        // Tests hasNote, not the text: an empty first line followed by "a" must give "\na".
        if (entry.hasNote)
            entry.note += '\n';
        entry.hasNote = true;
        entry.note += text;
    }

    std::vector<OutlineEntry> m_entries;
    // The tabs of the lines the next label may hang below, outermost first.
    std::vector<std::size_t> m_indents;
};
} // namespace

std::string OutlineText::Write(const std::vector<OutlineEntry>& entries)
{
    std::string text;
    TextSink out(TextSink::AppendTo(text));
    for (const OutlineEntry& entry : entries)
        WriteNode(out, entry.depth, entry.label,
                  entry.hasNote ? std::optional<std::string_view>(entry.note) : std::nullopt);
    out.Finish();
    return text;
}

void OutlineText::WriteNode(TextSink& out, std::size_t depth, std::string_view label,
                            std::optional<std::string_view> note)
{
    out.Put(depth, Tab);
    if (NeedsEscape(label))
    {
        out.Put(EscapeMark);
        PutEscaped(out, label);
    }
    else
    {
        out.Put(label);
    }
    out.Put('\n');
    if (!note)
        return;
    // A note "a\n" gives two lines, "a" here and the empty rest after the loop.
    for (std::size_t end = note->find('\n'); end != std::string_view::npos; end = note->find('\n'))
    {
        PutNoteLine(out, depth, note->substr(0, end));
        note->remove_prefix(end + 1);
    }
    PutNoteLine(out, depth, *note);
}

std::vector<OutlineEntry> OutlineText::Read(std::string_view text)
{
    Reader reader;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        reader.Line(text.substr(0, end));
        // A last line without "\n" is still read, and a final "\n" starts no further line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return reader.Take();
}
