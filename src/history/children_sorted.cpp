/*
 * Switches a node's children between two orders by storing one permutation. m_oldPlaces maps
 * sorted position to old position, which Undo applies directly and Do inverts.
 */
#include "history/children_sorted.h"

#include <algorithm>

#include "storage/exception.h"
#include "workspace/tree_ctrl.h"

ArveloChildrenSorted::ArveloChildrenSorted(ArveloTreeCtrl* tree, const wxString& name,
                                           const wxTreeItemId& parent,
                                           const std::vector<wxTreeItemId>& before)
    : ArveloEdit(tree, name), m_parentIsRoot(!tree->IsNode(parent))
{
    // A parent that is not a node counts as the root, which Order asks the tree for instead of
    // resolving a place.
    if (!m_parentIsRoot)
        m_parent = ArveloPlace::Of(*tree, parent);
    wxTreeItemIdValue cookie;
    // before must hold every current child, because a child not found would get before.size(), an
    // index past the end of ranks in Do.
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie))
        m_oldPlaces.push_back(static_cast<std::size_t>(
            std::find(before.begin(), before.end(), child) - before.begin()));
}

bool ArveloChildrenSorted::Do()
{
    // Child i of the old order goes where the sort put it.
    std::vector<std::size_t> ranks(m_oldPlaces.size());
    // If C, A, B was sorted to A, B, C, m_oldPlaces is 1, 2, 0 and ranks becomes 2, 0, 1: C goes
    // last, A first, B second.
    for (std::size_t sorted = 0; sorted < m_oldPlaces.size(); ++sorted)
        ranks[m_oldPlaces[sorted]] = sorted;
    Order(ranks);
    return true;
}

bool ArveloChildrenSorted::Undo()
{
    Order(m_oldPlaces);
    return true;
}

void ArveloChildrenSorted::Order(const std::vector<std::size_t>& ranks)
{
    const wxTreeItemId parent = m_parentIsRoot ? Tree()->GetRootItem() : m_parent.Item(*Tree());
    if (!parent.IsOk())
        throw new ArveloException("The sorted node is gone", ArveloException::Warning);
    Tree()->OrderChildren(parent, ranks);
    SelectAndShow(parent);
}
