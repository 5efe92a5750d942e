#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

#include "storage/notes_document.h"

class ArveloTextCtrl;
class ArveloTreeCtrl;

/// A copy of the whole document, the editor's unsaved text included, that
/// belongs to no window: taken on the interface thread, it can be written on
/// another while the user goes on.
class ArveloDocumentSnapshot
{
public:
    /// Labels are kept as the tree gives them: turning them into UTF-8 is
    /// left to the thread that writes, off the interface thread. Notes are
    /// shared, never changed: a snapshot costs no copy of them, and a node
    /// given a new note keeps the old one alive.
    using Node = NotesDocument::Node;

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
        struct Level
        {
            wxTreeItemId parent;
            wxTreeItemIdValue cookie = nullptr;
            wxTreeItemId next;
        };
        ArveloTreeCtrl* m_tree;
        wxTreeItemId m_selected;
        std::size_t m_selectedIndex = static_cast<std::size_t>(-1);
        std::vector<Level> m_levels;
        std::deque<Node> m_nodes;
    };

    /// Adds the nodes below the root of a tree that holds only its root.
    void Restore(ArveloTreeCtrl* tree) const;

    /// False when the depths do not make a tree (a node deeper than its parent's child).
    bool Add(Node node) { return m_document.Add(std::move(node)); }
    const std::deque<Node>& Nodes() const { return m_document.Nodes(); }
    const NotesDocument& Document() const { return m_document; }

private:
    NotesDocument m_document;
};
