#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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
        std::string label;
        /// Valid UTF-8. Notes are shared, never changed: a snapshot costs no
        /// copy of them, and a node given a new note keeps the old one alive.
        std::shared_ptr<const std::string> note;
    };

    /// Every node below the hidden root; the selected node holds the editor's
    /// text when it has unsaved edits. Neither the tree nor the editor changes.
    static ArveloDocumentSnapshot Take(ArveloTreeCtrl* tree, ArveloTextCtrl* editor);

    /// Adds the nodes below the root of a tree that holds only its root.
    void Restore(ArveloTreeCtrl* tree) const;

    /// False when the depths do not make a tree (a node deeper than its parent's child).
    bool Add(Node node);
    const std::vector<Node>& Nodes() const { return m_nodes; }

private:
    std::vector<Node> m_nodes;
};
