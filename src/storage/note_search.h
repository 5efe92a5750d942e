#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/note_text.h"
#include "storage/text_matcher.h"

/// A search through the labels and notes of many nodes with one matcher,
/// node by node, touching nothing but the texts it is given.
class NoteSearch
{
public:
    enum class Scope
    {
        LabelsAndNotes,
        LabelsOnly,
        NotesOnly
    };

    /// One node as the search sees it; parent is an index into the same list.
    struct Node
    {
        static constexpr std::size_t NoParent = static_cast<std::size_t>(-1);
        std::string label; // UTF-8
        NoteText note;
        std::size_t parent = NoParent;
    };

    struct Hit
    {
        std::size_t node = 0;
        bool inLabel = false;
        /// Into the label, or into the note's bytes as kept.
        TextMatcher::Match match;
    };

    /// A hit's line, as UTF-8, for showing it.
    struct Line
    {
        std::size_t number = 1; // counted from 1
        std::string before;
        std::string match;
        std::string after;
    };

    NoteSearch(const TextMatcher& matcher, Scope scope) : m_matcher(matcher), m_scope(scope) {}

    /// How the search of one node went.
    struct Searched
    {
        std::size_t hits = 0;
        /// The pattern reached its limits in the label or the note: what it
        /// holds beyond the hits appended is unknown.
        bool limitReached = false;
    };

    /// Appends the hits in nodes[index], label first, until hits holds limit.
    Searched Search(const std::vector<Node>& nodes, std::size_t index, std::vector<Hit>& hits,
                    std::size_t limit = static_cast<std::size_t>(-1)) const;

    /// The line the hit lies on, with the text on either side of the match
    /// cut to about context characters.
    static Line LineOf(const Node& node, const Hit& hit, std::size_t context = 60);
    /// The labels from the top of the tree down to the node, joined with " / ".
    static std::string PathOf(const std::vector<Node>& nodes, std::size_t index);

private:
    const TextMatcher& m_matcher;
    Scope m_scope;
};
