/*
 * Turns outline entries into indented lines of text and such lines back into entries. Writing
 * escapes just what reading would otherwise take for indentation, markup, a note or a line end, so
 * a change to one side needs its match on the other. Reading walks the text twice: Reader's
 * indentation measure looks through all of it first, then each line goes in order to the receiver
 * as a node or a note line.
 */
#include "storage/outline_text.h"

#include <algorithm>

#include "storage/outline_indent.h"
#include "storage/text_lines.h"
#include "storage/text_sink.h"

namespace
{
const char Tab = '\t';
const char NoteMark = '|';
const char EscapeMark = '\\';

// The length of a list marker's "- ", "* ", "+ " or "12. " at the start of text, or 0.
std::size_t BulletLength(std::string_view text)
{
    if (text.size() >= 2 && text[1] == ' ' && (text[0] == '-' || text[0] == '*' || text[0] == '+'))
        return 2;
    // With nothing but digits the search finds no end, so min makes it the size. "12. Eggs" has 2
    // digits and gives 4; "2024 plan" gives 0.
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits > 0 && text.substr(digits).starts_with(". "))
        return digits + 2;
    return 0;
}

// The length of a check box's "[ ] " or "[x] " at the start of text, or 0.
std::size_t BoxLength(std::string_view text)
{
    return text.starts_with("[ ] ") || text.starts_with("[x] ") || text.starts_with("[X] ") ? 4 : 0;
}

// The list marker and check box other outliners put before a label, and
// the spaces after them.
std::size_t MarkupLength(std::string_view text)
{
    std::size_t length = 0;
    // Moves length past a marker and the spaces after it; a marker of 0 leaves it alone. For "-
    // [x] Milk" the bullet takes length to 3, the box then found there takes it to 7, where "Milk"
    // starts.
    const auto skip = [&](std::size_t marker) {
        if (marker > 0)
            length = std::min(text.find_first_not_of(' ', length + marker), text.size());
    };
    skip(BulletLength(text));
    skip(BoxLength(text.substr(length)));
    return length;
}

// True where Reader would not give the label back as it is. An empty one would be skipped as a
// blank line, "1. Intro" would come back as "Intro", and a leading space at depth 0 would make the
// whole file count as indented by columns.
bool NeedsEscape(std::string_view label)
{
    return label.empty() || label.front() == Tab || label.front() == ' ' ||
           label.front() == NoteMark || label.front() == EscapeMark || MarkupLength(label) > 0 ||
           label.find_first_of("\r\n") != std::string_view::npos;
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
        // A mark at the very end has nothing to escape and is kept; the test also keeps the ++i
        // below inside the text.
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
    // A bare "\r" would be read as a line end. The escape mark follows "|" at once, while a plain
    // line beginning with "\" comes after "| ", so NoteLine can tell them apart.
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

// Markup is not looked for after an escape mark, so "\- a" gives "- a" while "- a" gives "a".
std::string LabelText(std::string_view line)
{
    if (!line.empty() && line.front() == EscapeMark)
        return Unescaped(line.substr(1));
    return std::string(line.substr(MarkupLength(line)));
}

bool IsNoteLine(std::string_view text)
{
    return !text.empty() && text.front() == NoteMark;
}

/// Tells the receiver of each line's node or note line.
class Reader
{
public:
    Reader(std::string_view text, OutlineReceiver& receiver)
        : m_indent(text, [](std::string_view rest) { return !IsNoteLine(rest); }),
          m_receiver(receiver)
    {
    }

    void Line(std::string_view line)
    {
        std::string_view rest;
        const std::size_t level = m_indent.Level(line, rest);
        if (rest.empty())
            return;
        // The note line's own indentation is ignored: it belongs to the last node. Asking for
        // m_anyNode also keeps OnNoteLine from coming before any OnNode, which EntryList needs for
        // entries.back().
        if (IsNoteLine(rest) && m_anyNode)
        {
            NoteLine(rest.substr(1));
            return;
        }
        // A node's parent is the nearest line above indented less.
        m_receiver.OnNode(m_indent.Place(level), LabelText(rest));
        m_anyNode = true;
    }

private:
    // The text of a note line after its "|".
    void NoteLine(std::string_view rest)
    {
        // The unescaped string lives only until the call returns, so a receiver must copy what it
        // keeps.
        if (!rest.empty() && rest.front() == EscapeMark)
            return m_receiver.OnNoteLine(Unescaped(rest.substr(1)));
        if (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        m_receiver.OnNoteLine(rest);
    }

    OutlineIndent m_indent;
    OutlineReceiver& m_receiver;
    bool m_anyNode = false;
};

/// Gathers the entries.
class EntryList : public OutlineReceiver
{
public:
    void OnNode(std::size_t depth, std::string label) override
    {
        OutlineEntry entry;
        entry.depth = depth;
        entry.label = std::move(label);
        entries.push_back(std::move(entry));
    }

    void OnNoteLine(std::string_view line) override
    {
        OutlineEntry& entry = entries.back();
        // Tests hasNote, not whether note is empty, so that a note whose first line is empty keeps
        // its first line break.
        if (entry.hasNote)
            entry.note += '\n';
        entry.hasNote = true;
        entry.note += line;
    }

    std::vector<OutlineEntry> entries;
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
    // Shortens only this function's own view of the note. "a\n" gives "| a" here and a lone "|"
    // from the call after the loop.
    for (std::size_t end = note->find('\n'); end != std::string_view::npos; end = note->find('\n'))
    {
        PutNoteLine(out, depth, note->substr(0, end));
        note->remove_prefix(end + 1);
    }
    PutNoteLine(out, depth, *note);
}

std::vector<OutlineEntry> OutlineText::Read(std::string_view text)
{
    EntryList list;
    Read(text, list);
    return std::move(list.entries);
}

void OutlineText::Read(std::string_view text, OutlineReceiver& receiver)
{
    Reader reader(text, receiver);
    TextLines lines(text);
    for (std::string_view line; lines.Next(line);)
        reader.Line(line);
}
