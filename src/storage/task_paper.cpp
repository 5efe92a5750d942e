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

// Whether text is nothing but tags: "@name" or "@name(value)", apart by spaces.
bool OnlyTags(std::string_view text)
{
    std::size_t at = 0;
    while (true)
    {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at == text.size())
            return true;
        if (text[at] != '@')
            return false;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '(')
            ++at;
        if (at < text.size() && text[at] == '(')
        {
            const std::size_t close = text.find(')', at);
            if (close == std::string_view::npos)
                return false;
            at = close + 1;
        }
    }
}

// A project's label: its line without the colon, the tags after it kept.
std::optional<std::string> ProjectLabel(std::string_view text)
{
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    // A tag's value may hold a colon of its own.
    for (std::size_t colon = text.rfind(':'); colon != std::string_view::npos;
         colon = colon == 0 ? std::string_view::npos : text.rfind(':', colon - 1))
        if (OnlyTags(text.substr(colon + 1)))
            return std::string(text.substr(0, colon)) + std::string(text.substr(colon + 1));
    return std::nullopt;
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
