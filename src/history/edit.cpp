/*
 * Gives edits one shared way to show the node they touched, ignoring an item that is no node.
 */
#include "history/edit.h"

#include "workspace/tree_ctrl.h"

ArveloEdit::ArveloEdit(ArveloTreeCtrl* tree, const wxString& name)
    : wxCommand(true, name), m_tree(tree)
{
}

void ArveloEdit::SelectAndShow(const wxTreeItemId& item) const
{
    if (!m_tree->IsNode(item))
        return;
    m_tree->EnsureVisible(item);
    m_tree->SelectItem(item);
}
