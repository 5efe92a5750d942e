#include "storage/outline_indent.h"

#include <algorithm>
#include <map>

#include "storage/text_lines.h"

namespace
{
const std::size_t TabStop = 8;

/// The columns of line's leading tabs and spaces; length gets how many bytes they take.
std::size_t Columns(std::string_view line, std::size_t& length)
{
    std::size_t columns = 0;
    for (length = 0; length < line.size(); ++length)
    {
        if (line[length] == ' ')
            ++columns;
        else if (line[length] == '\t')
            columns += TabStop - columns % TabStop;
        else
            break;
    }
    return columns;
}
} // namespace

OutlineIndent::OutlineIndent(std::string_view text,
                             const std::function<bool(std::string_view)>& counts)
{
    // How often the indentation goes deeper by each step from one node to the next.
    std::map<std::size_t, std::size_t> steps;
    std::size_t previous = 0;
    bool any = false;
    TextLines lines(text);
    for (std::string_view line; lines.Next(line);)
    {
        std::size_t length = 0;
        const std::size_t columns = Columns(line, length);
        if (length == line.size())
            continue;
        if (line.front() == ' ')
            m_byTabs = false;
        if (!counts(line.substr(length)))
            continue;
        if (any && columns > previous)
            ++steps[columns - previous];
        previous = columns;
        any = true;
    }
    // The step taken most often, not the smallest or the common divisor: one
    // line a space off would make those 1 and every other line a level apart.
    std::size_t most = 0;
    for (const auto& [step, times] : steps)
        if (times >= most)
        {
            most = times;
            m_unit = step;
        }
}

std::size_t OutlineIndent::Level(std::string_view line, std::string_view& text) const
{
    if (m_byTabs)
    {
        const std::size_t tabs = std::min(line.find_first_not_of('\t'), line.size());
        text = line.substr(tabs);
        return tabs;
    }
    std::size_t length = 0;
    const std::size_t columns = Columns(line, length);
    text = line.substr(length);
    // A line a little off its level still stands at the nearest one.
    return (columns + m_unit / 2) / m_unit;
}

std::size_t OutlineIndent::Place(std::size_t level)
{
    while (!m_open.empty() && m_open.back() >= level)
        m_open.pop_back();
    const std::size_t depth = m_open.size();
    m_open.push_back(level);
    return depth;
}
