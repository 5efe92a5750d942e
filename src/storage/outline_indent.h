#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

/// How deep each line of an indented outline stands, as its file indents:
/// by tabs alone, a level a tab (as our own outlines are written), or else
/// by columns, a tab reaching the next stop of 8, a level for each step of
/// the file's unit.
class OutlineIndent
{
public:
    /// Looks at the whole text first. counts tells, from a line's text after
    /// its indentation, whether the line is a node whose indentation tells
    /// the unit (a note's does not).
    OutlineIndent(std::string_view text, const std::function<bool(std::string_view)>& counts);

    /// The level line is indented to; text gets what follows the indentation.
    std::size_t Level(std::string_view line, std::string_view& text) const;
    /// The depth of the next node at level: one below the nearest node above
    /// it at a smaller level, so depths never jump.
    std::size_t Place(std::size_t level);

    /// Columns a level; 0 for a file indented by tabs alone.
    std::size_t Unit() const { return m_byTabs ? 0 : m_unit; }

private:
    bool m_byTabs = true;
    std::size_t m_unit = 1;
    // The levels of the nodes the next one may hang below, outermost first.
    std::vector<std::size_t> m_open;
};
