#include "history/branch_removed.h"

#include "workspace/tree_ctrl.h"

std::unique_ptr<ArveloBranchRemoved> ArveloBranchRemoved::Remove(ArveloTreeCtrl* tree,
                                                                 const wxString& name,
                                                                 const wxTreeItemId& first,
                                                                 std::size_t count)
{
    std::unique_ptr<ArveloBranchRemoved> edit(
        new ArveloBranchRemoved(tree, name, ArveloPlace::Of(*tree, first), count));
    // Whatever is selected next is for the tree to pick, as a delete leaves it.
    edit->m_taken = ArveloBranch::Remove(*tree, edit->m_place, count);
    return edit;
}

ArveloBranchRemoved::ArveloBranchRemoved(ArveloTreeCtrl* tree, const wxString& name,
                                         const ArveloPlace& place, std::size_t count)
    : ArveloEdit(tree, name), m_place(place), m_count(count)
{
}

bool ArveloBranchRemoved::Do()
{
    m_taken = ArveloBranch::Remove(*Tree(), m_place, m_count);
    SelectAndShow(m_place.Parent(*Tree()));
    return true;
}

bool ArveloBranchRemoved::Undo()
{
    SelectAndShow(m_taken.Restore(*Tree(), m_place));
    // Held by the tree again; taken anew by the next Do.
    m_taken = ArveloBranch();
    return true;
}
