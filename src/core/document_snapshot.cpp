/*
 * Copies the tree into a flat list in which depth alone carries the structure, and builds tree
 * nodes back from such lists by keeping the chain of parents down to the current depth. Take runs
 * a Taker in one go; a caller working in slices repeats Step until it returns true, then calls
 * Finish once, since that moves the nodes out.
 */
#include "core/document_snapshot.h"

#include "storage/utf8.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// How often a slice looks at the clock; a node costs about a microsecond.
constexpr std::size_t NodesPerClockCheck = 256;
} // namespace

ArveloDocumentSnapshot ArveloDocumentSnapshot::Take(ArveloTreeCtrl* tree, ArveloTextCtrl* editor)
{
    Taker taker(tree);
    // No clock reaches this limit, so Step returns only when every node is copied and its result
    // needs no check.
    taker.Step(std::chrono::steady_clock::time_point::max());
    return taker.Finish(editor);
}

ArveloDocumentSnapshot::Taker::Taker(ArveloTreeCtrl* tree)
    : m_tree(tree), m_selected(tree->GetSelection()), m_walk(*tree, tree->GetRootItem())
{
}

bool ArveloDocumentSnapshot::Taker::Step(std::chrono::steady_clock::time_point until)
{
    for (std::size_t count = 1;; ++count)
    {
        // Counting from 1 lets 255 nodes through before the first look at the clock, so even a
        // limit already past makes progress. The check comes before Next, so no node is lost
        // between slices.
        if (count % NodesPerClockCheck == 0 && std::chrono::steady_clock::now() >= until)
            return false;
        const wxTreeItemId item = m_walk.Next();
        if (!item.IsOk())
            return true;
        Node node;
        node.depth = m_walk.Depth();
        node.label = m_tree->GetItemText(item);
        if (auto* data = dynamic_cast<ArveloTreeItemData*>(m_tree->GetItemData(item)))
            node.note = data->GetNoteText();
        if (item == m_selected)
            m_selectedIndex = m_nodes.size();
        m_nodes.push_back(std::move(node));
    }
}

ArveloDocumentSnapshot ArveloDocumentSnapshot::Taker::Finish(ArveloTextCtrl* editor)
{
    // Without a selected node the index is still the largest size_t and fails the first test. The
    // editor is read here rather than in Step, so typing between slices is included.
    if (m_selectedIndex < m_nodes.size() && editor->IsModified())
        m_nodes[m_selectedIndex].note = NoteText(ToUtf8(editor->GetValue()));
    ArveloDocumentSnapshot snapshot;
    snapshot.m_selectedIndex = m_selectedIndex;
    snapshot.m_nodes = std::move(m_nodes);
    return snapshot;
}

void ArveloDocumentSnapshot::Restore(ArveloTreeCtrl* tree) const
{
    std::vector<wxTreeItemId> parents{tree->GetRootItem()};
    for (const Node& node : m_nodes)
    {
        // Cuts the chain back to this node's parent: for depth 2 it keeps the root and the nodes
        // at depths 0 and 1. A depth may exceed the previous one by one at most, or the chain
        // would be filled up with invalid ids.
        parents.resize(node.depth + 1);
        const wxTreeItemId item = tree->AddNode(parents.back(), node.label, false);
        if (node.note)
            tree->SetItemData(item, ArveloTreeItemData::FromNote(*node.note).release());
        parents.push_back(item);
    }
}

wxTreeItemId ArveloDocumentSnapshot::AddBelow(ArveloTreeCtrl* tree, const wxTreeItemId& parent,
                                              const NotesDocument& document)
{
    wxTreeItemId first;
    std::vector<wxTreeItemId> parents{parent};
    document.ForEach([&](std::size_t depth, const wxString& label, const NoteText* note) {
        parents.resize(depth + 1);
        const wxTreeItemId item = tree->AddNode(parents.back(), label, false);
        if (note)
            tree->SetItemData(item, ArveloTreeItemData::FromNote(*note).release());
        if (!first.IsOk())
            first = item;
        parents.push_back(item);
    });
    return first;
}

NotesDocument ArveloDocumentSnapshot::Document() const
{
    NotesDocument document;
    for (const Node& node : m_nodes)
        document.Add({node.depth, node.label, node.note});
    return document;
}

bool ArveloDocumentSnapshot::Add(Node node)
{
    // The first node must have depth 0; after one at depth 2, anything from 0 to 3 fits.
    const std::size_t deepest = m_nodes.empty() ? 0 : m_nodes.back().depth + 1;
    if (node.depth > deepest)
        return false;
    m_nodes.push_back(std::move(node));
    return true;
}
