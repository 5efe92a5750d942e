/*
 * Undoes and redoes an insertion by moving the nodes between the tree and m_taken, which is filled
 * by Undo and emptied by Do, so Do relies on an earlier Undo.
 */
#include "history/branch_inserted.h"

#include "workspace/tree_ctrl.h"

ArveloBranchInserted::ArveloBranchInserted(ArveloTreeCtrl* tree, const wxString& name,
                                           const wxTreeItemId& first, std::size_t count,
                                           const wxTreeItemId& shownAfterUndo)
    : ArveloEdit(tree, name), m_place(ArveloPlace::Of(*tree, first)), m_count(count)
{
    // Kept as a place rather than an item id, and looked up in the tree again on each Undo, after
    // the nodes are removed.
    if (tree->IsNode(shownAfterUndo))
        m_shownAfterUndo = ArveloPlace::Of(*tree, shownAfterUndo);
}

bool ArveloBranchInserted::Do()
{
    SelectAndShow(m_taken.Restore(*Tree(), m_place));
    // Held by the tree again; taken anew by the next Undo.
    m_taken = ArveloBranch();
    return true;
}

bool ArveloBranchInserted::Undo()
{
    m_taken = ArveloBranch::Remove(*Tree(), m_place, m_count);
    SelectAndShow(m_shownAfterUndo ? m_shownAfterUndo->Item(*Tree()) : m_place.Parent(*Tree()));
    return true;
}
