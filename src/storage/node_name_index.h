#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// The names of every node, for finding a node by typing part of its name:
/// each word typed, in any order and any case, must be in the name.
class NodeNameIndex
{
public:
    /// Names are UTF-8, in the tree's order.
    explicit NodeNameIndex(std::vector<std::string> names);

    /// The indexes of the names holding every word of query, best first: the
    /// name itself, then names where the words begin words, then shorter
    /// names, then the tree's order. Nothing for a query of blanks.
    std::vector<std::size_t> Find(std::string_view query) const;

    std::size_t Size() const { return m_starts.size(); }
    std::string_view Name(std::size_t index) const;

private:
    // Every name on a line of its own: one pass of the matcher finds a word
    // in all of them.
    std::string m_joined;
    std::vector<std::size_t> m_starts;
};
