#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include <wx/string.h>

#include "storage/note_text.h"

/// The tree of labels and notes that a notes file holds, belonging to no
/// window: its nodes in pre-order, each after its parent. A flat list walks
/// a file nested however deep without recursion, and a writer or exporter
/// streams it from front to back.
class NotesDocument
{
public:
    struct Node
    {
        /// 0 for a top-level node.
        std::size_t depth = 0;
        wxString label;
        /// Shared, never copied. A node without one has never held a note;
        /// an empty one is written back as an empty element, not a closed one.
        std::optional<NoteText> note;
    };

    /// False, and nothing added, when the depth does not make a tree (deeper
    /// than a child of the node before).
    bool Add(Node node);

    /// A deque: growing it never moves what it holds, which for a large
    /// document would be one long pause.
    const std::deque<Node>& Nodes() const { return m_nodes; }
    /// For whoever takes the nodes over: what it removes from the front
    /// leaves a tree behind.
    std::deque<Node>& Nodes() { return m_nodes; }

    std::size_t Size() const { return m_nodes.size(); }
    bool Empty() const { return m_nodes.empty(); }

private:
    std::deque<Node> m_nodes;
};
