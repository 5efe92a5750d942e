#include "core/document_snapshot.h"

#include "core/utf8.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

ArveloDocumentSnapshot ArveloDocumentSnapshot::Take(ArveloTreeCtrl* tree, ArveloTextCtrl* editor)
{
    ArveloDocumentSnapshot snapshot;
    const wxTreeItemId root = tree->GetRootItem();
    if (!root.IsOk())
        return snapshot;
    const wxTreeItemId selected = tree->GetSelection();
    std::shared_ptr<const std::string> edited;
    if (selected.IsOk() && editor->IsModified())
        edited = std::make_shared<const std::string>(ToUtf8(editor->GetValue()));

    // Iterative, so that no nesting depth can exhaust the stack.
    struct Level
    {
        wxTreeItemId parent;
        wxTreeItemIdValue cookie;
        wxTreeItemId next;
    };
    std::vector<Level> levels(1);
    levels.back().parent = root;
    levels.back().next = tree->GetFirstChild(root, levels.back().cookie);
    snapshot.m_nodes.reserve(tree->GetCount());
    while (!levels.empty())
    {
        Level& level = levels.back();
        const wxTreeItemId item = level.next;
        if (!item.IsOk())
        {
            levels.pop_back();
            continue;
        }
        level.next = tree->GetNextChild(level.parent, level.cookie);
        Node node;
        node.depth = levels.size() - 1;
        node.label = ToUtf8(tree->GetItemText(item));
        if (item == selected && edited)
            node.note = edited;
        else if (auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item)))
            node.note = data->GetSharedNote();
        snapshot.m_nodes.push_back(std::move(node));
        Level child;
        child.parent = item;
        child.next = tree->GetFirstChild(item, child.cookie);
        levels.push_back(child);
    }
    return snapshot;
}

void ArveloDocumentSnapshot::Restore(ArveloTreeCtrl* tree) const
{
    std::vector<wxTreeItemId> parents{tree->GetRootItem()};
    for (const Node& node : m_nodes)
    {
        parents.resize(node.depth + 1);
        const wxTreeItemId item = tree->AddNode(
            parents.back(), wxString::FromUTF8(node.label.data(), node.label.size()), false);
        if (node.note)
            tree->SetItemData(item, ArveloTreeItemData::FromShared(node.note));
        parents.push_back(item);
    }
}

bool ArveloDocumentSnapshot::Add(Node node)
{
    const std::size_t deepest = m_nodes.empty() ? 0 : m_nodes.back().depth + 1;
    if (node.depth > deepest)
        return false;
    m_nodes.push_back(std::move(node));
    return true;
}
