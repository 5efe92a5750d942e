/*
 * Copies runs of sibling nodes with their subtrees into a flat record and rebuilds them from it.
 * Take walks the tree and hands each node to Add, and Insert replays the record in the same order.
 * Remove adds deletion and a note of the selection to Take; Restore resolves that selection and
 * then calls Insert.
 */
#include "history/branch.h"

#include <algorithm>
#include <utility>

#include "storage/exception.h"
#include "storage/utf8.h"
#include "workspace/tree_ctrl.h"

ArveloBranch ArveloBranch::Take(ArveloTreeCtrl& tree, const wxTreeItemId& first, std::size_t count)
{
    tree.CommitNote();
    ArveloBranch branch;
    // Level by level rather than recursively: a branch may be thousands deep.
    std::vector<std::pair<wxTreeItemId, std::uint32_t>> pending;
    wxTreeItemId top = first;
    for (std::size_t n = 0; n < count && top.IsOk(); ++n, top = tree.GetNextSibling(top))
    {
        pending.emplace_back(top, 0);
        while (!pending.empty())
        {
            const auto [item, depth] = pending.back();
            pending.pop_back();
            branch.Add(tree, item, depth);
            std::vector<wxTreeItemId> children;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
                 child = tree.GetNextChild(item, cookie))
                children.push_back(child);
            // Pushed in reverse so that the first child is popped first and its subtree finishes
            // before the next child. For A with children B and C, and D below B, the record is A
            // 0, B 1, D 2, C 1.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.emplace_back(*child, depth + 1);
        }
        ++branch.m_count;
    }
    return branch;
}

ArveloBranch ArveloBranch::Remove(ArveloTreeCtrl& tree, const ArveloPlace& place, std::size_t count)
{
    const wxTreeItemId first = place.Item(tree);
    if (!first.IsOk())
        throw new ArveloException("The node to take out is gone", ArveloException::Warning);
    // Copied before anything is deleted, so a branch that Add rejects leaves the nodes in the
    // tree.
    ArveloBranch branch = Take(tree, first, count);
    // The siblings are collected first, since a deleted node cannot lead to the next one.
    std::vector<wxTreeItemId> tops;
    for (wxTreeItemId top = first; top.IsOk() && tops.size() < count;
         top = tree.GetNextSibling(top))
        tops.push_back(top);
    const wxTreeItemId selected = tree.GetSelection();
    branch.m_selected =
        tree.IsNode(selected) && tree.IsSelected(selected) ? Selected::Outside : Selected::Nothing;
    // Climbs from the selected node through its ancestors; meeting one of the tops means the
    // selection goes away with the branch.
    for (wxTreeItemId above = selected; branch.m_selected == Selected::Outside && above.IsOk();
         above = tree.GetItemParent(above))
        if (std::find(tops.begin(), tops.end(), above) != tops.end())
            branch.m_selected = Selected::Inside;
    for (const wxTreeItemId& top : tops)
        tree.DeleteNode(top);
    // Taken after the deletion: if the nodes at 0 and 1 went, a selected sibling once at 3 is now
    // noted at 1.
    if (branch.m_selected == Selected::Outside)
        branch.m_selectedPlace = ArveloPlace::Of(tree, selected);
    return branch;
}

wxTreeItemId ArveloBranch::Restore(ArveloTreeCtrl& tree, const ArveloPlace& place) const
{
    const wxTreeItemId parent = place.Parent(tree);
    if (!parent.IsOk())
        throw new ArveloException("The place to put the nodes back is gone",
                                  ArveloException::Warning);
    // Found before the nodes go in: its place is counted without them.
    const wxTreeItemId outside =
        m_selected == Selected::Outside ? m_selectedPlace.Item(tree) : wxTreeItemId();
    const wxTreeItemId first = Insert(tree, parent, place.index);
    switch (m_selected)
    {
    case Selected::Inside:
        return first;
    case Selected::Outside:
        return outside.IsOk() ? outside : first;
    case Selected::Nothing:
        break;
    }
    return wxTreeItemId();
}

void ArveloBranch::Add(const ArveloTreeCtrl& tree, const wxTreeItemId& item, std::uint32_t depth)
{
    m_labels += ToUtf8(tree.GetItemText(item));
    // Label ends are stored in 32 bits and the depth shares its word with two flags, so larger
    // values cannot be recorded. An open node at depth 2 with a note is stored as 0xC0000002.
    if (m_labels.size() > UINT32_MAX || depth > Depth)
        throw new ArveloException("Branch too large to take back", ArveloException::Warning);
    auto* data = dynamic_cast<ArveloTreeItemData*>(tree.GetItemData(item));
    m_nodes.push_back({depth | (tree.IsExpanded(item) ? Open : 0u) | (data ? HasNote : 0u),
                       static_cast<std::uint32_t>(m_labels.size()),
                       data ? data->GetNoteText() : NoteText()});
}

wxTreeItemId ArveloBranch::Insert(ArveloTreeCtrl& tree, const wxTreeItemId& parent,
                                  std::size_t index) const
{
    wxTreeItemId first;
    std::vector<wxTreeItemId> parents{parent};
    std::vector<wxTreeItemId> open;
    std::uint32_t labelStart = 0;
    for (const Node& node : m_nodes)
    {
        const std::uint32_t depth = node.depth & Depth;
        // A label runs from the end of the previous one to its own end: ends 2 and 3 give the
        // bytes 0 to 1 and then byte 2.
        const wxString label =
            wxString::FromUTF8(m_labels.data() + labelStart, node.labelEnd - labelStart);
        labelStart = node.labelEnd;
        // parents[0] is the target and parents[d + 1] the latest node at depth d, so cutting to
        // depth + 1 leaves this node's parent last. Only top-level nodes use index, which moves on
        // so that they stay in order.
        parents.resize(depth + 1);
        const wxTreeItemId item = depth == 0 ? tree.InsertNode(parent, index++, label)
                                             : tree.AddNode(parents.back(), label, false);
        if (node.depth & HasNote)
            tree.SetItemData(item, ArveloTreeItemData::FromNote(node.note).release());
        parents.push_back(item);
        if (node.depth & Open)
            open.push_back(item);
        if (!first.IsOk())
            first = item;
    }
    // Only now: a node opens only once it has children.
    tree.OpenAll(open);
    return first;
}
