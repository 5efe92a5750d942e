#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

#include "storage/note_text.h"
#include "storage/notes_document.h"
#include "workspace/tree_walk.h"

class ArveloTextCtrl;
class ArveloTreeCtrl;

/// A copy of the whole document, the editor's unsaved text included, that
/// belongs to no window: taken on the interface thread, it can be written on
/// another while the user goes on.
class ArveloDocumentSnapshot
{
public:
    struct Node
    {
        /// 0 for a top-level node; a node follows its parent, in the tree's order.
        std::size_t depth = 0;
        /// Kept as the tree gives it: turning it into UTF-8 is left to the
        /// thread that writes, off the interface thread.
        wxString label;
        /// Valid UTF-8. Notes are shared, never changed: a snapshot costs no
        /// copy of them, and a node given a new note keeps the old one alive.
        std::optional<NoteText> note;
    };

    /// Every node below the hidden root; the selected node holds the editor's
    /// text when it has unsaved edits. Neither the tree nor the editor changes.
    static ArveloDocumentSnapshot Take(ArveloTreeCtrl* tree, ArveloTextCtrl* editor);

    /// Takes a snapshot a slice at a time, so that a large document never
    /// holds the user up for long. The tree must not change between slices;
    /// the editor may.
    class Taker
    {
    public:
        explicit Taker(ArveloTreeCtrl* tree);
        /// Copies nodes until all are copied (true) or until is reached.
        bool Step(std::chrono::steady_clock::time_point until);
        /// The snapshot, with the editor's text as it is now.
        ArveloDocumentSnapshot Finish(ArveloTextCtrl* editor);

    private:
        ArveloTreeCtrl* m_tree;
        wxTreeItemId m_selected;
        std::size_t m_selectedIndex = static_cast<std::size_t>(-1);
        ArveloTreeWalk m_walk;
        std::deque<Node> m_nodes;
    };

    /// Adds the nodes below the root of a tree that holds only its root.
    void Restore(ArveloTreeCtrl* tree) const;
    /// Adds document's nodes as the last children of parent, their notes
    /// shared; returns the first one added, if any.
    static wxTreeItemId AddBelow(ArveloTreeCtrl* tree, const wxTreeItemId& parent,
                                 const NotesDocument& document);
    /// The selected node's index in Nodes(), Nodes().size() when none is.
    std::size_t SelectedIndex() const { return std::min(m_selectedIndex, m_nodes.size()); }
    /// The nodes as a document of their own, notes shared.
    NotesDocument Document() const;

    /// False when the depths do not make a tree (a node deeper than its parent's child).
    bool Add(Node node);
    /// A deque: growing it never moves what it holds, which for a large
    /// document would be one long pause.
    const std::deque<Node>& Nodes() const { return m_nodes; }

private:
    std::deque<Node> m_nodes;
    std::size_t m_selectedIndex = static_cast<std::size_t>(-1);
};
