#include "storage/task_paper.h"

#include <optional>
#include <string>

#include "storage/outline_indent.h"
#include "storage/outline_text.h"
#include "storage/text_lines.h"

namespace
{
const std::string_view TaskMark = "- ";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Where the tags ("@name" or "@name(value)", each after a space) that end
// text begin; text.size() when it ends in none. Read from the end, so that a
// line of many colons is read once.
std::size_t TagsStart(std::string_view text)
{
    std::size_t start = text.size();
    while (true)
    {
        std::size_t at = start;
        while (at > 0 && IsSpace(text[at - 1]))
            --at;
        if (at > 0 && text[at - 1] == ')')
        {
            at = text.rfind('(', at - 1);
            if (at == std::string_view::npos)
                return start;
        }
        while (at > 0 && !IsSpace(text[at - 1]) && text[at - 1] != '@' &&
               std::string_view(":()").find(text[at - 1]) == std::string_view::npos)
            --at;
        if (at < 2 || text[at - 1] != '@' || !IsSpace(text[at - 2]))
            return start;
        start = at - 1;
    }
}

// A project's label: its line without the colon, the tags after it kept.
std::optional<std::string> ProjectLabel(std::string_view text)
{
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    const std::size_t tags = TagsStart(text);
    std::size_t colon = tags;
    while (colon > 0 && IsSpace(text[colon - 1]))
        --colon;
    if (colon == 0 || text[colon - 1] != ':')
        return std::nullopt;
    return std::string(text.substr(0, colon - 1)) + std::string(text.substr(colon));
}

bool IsItem(std::string_view text)
{
    return text.starts_with(TaskMark) || ProjectLabel(text).has_value();
}

class Reader
{
public:
    Reader(std::string_view text, OutlineReceiver& receiver)
        : m_indent(text, IsItem), m_receiver(receiver)
    {
    }

    void Line(std::string_view line)
    {
        std::string_view text;
        const std::size_t level = m_indent.Level(line, text);
        while (!text.empty() && IsSpace(text.front()))
            text.remove_prefix(1);
        if (text.empty())
        {
            m_blanks += m_inNote;
            return;
        }
        if (text.starts_with(TaskMark))
            return Item(level, std::string(text.substr(TaskMark.size())));
        if (std::optional<std::string> project = ProjectLabel(text))
            return Item(level, std::move(*project));
        // A note with no item above it has nowhere else to go.
        if (!m_anyItem)
            return Item(level, std::string(text));
        for (; m_blanks > 0; --m_blanks)
            m_receiver.OnNoteLine({});
        m_receiver.OnNoteLine(text);
        m_inNote = true;
    }

private:
    void Item(std::size_t level, std::string label)
    {
        m_receiver.OnNode(m_indent.Place(level), std::move(label));
        m_anyItem = true;
        m_inNote = false;
        m_blanks = 0;
    }

    OutlineIndent m_indent;
    OutlineReceiver& m_receiver;
    bool m_anyItem = false;
    bool m_inNote = false;
    // Blank lines inside the note so far, kept only if another note line follows.
    std::size_t m_blanks = 0;
};
} // namespace

void TaskPaper::Read(std::string_view text, OutlineReceiver& receiver)
{
    Reader reader(text, receiver);
    TextLines lines(text);
    for (std::string_view line; lines.Next(line);)
        reader.Line(line);
}
