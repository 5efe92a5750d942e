#include "history/node_moved.h"

#include "storage/exception.h"
#include "workspace/tree_ctrl.h"

ArveloNodeMoved::ArveloNodeMoved(ArveloTreeCtrl* tree, const wxString& name,
                                 const ArveloPlace& from, const wxTreeItemId& moved,
                                 bool intoClosed)
    : ArveloEdit(tree, name), m_from(from), m_to(ArveloPlace::Of(*tree, moved)),
      m_intoClosed(intoClosed)
{
}

bool ArveloNodeMoved::Do()
{
    Move(m_from, m_to);
    return true;
}

bool ArveloNodeMoved::Undo()
{
    const wxTreeItemId back = Move(m_to, m_from);
    if (m_intoClosed)
    {
        // Counted without the node, as the place was taken with it there.
        const wxTreeItemId left = m_to.Parent(*Tree(), back);
        if (Tree()->IsNode(left) && Tree()->IsExpanded(left))
            Tree()->Collapse(left);
    }
    return true;
}

wxTreeItemId ArveloNodeMoved::Move(const ArveloPlace& at, const ArveloPlace& to)
{
    const wxTreeItemId node = at.Item(*Tree());
    // Both places count the siblings without the node, as it stands in
    // neither tree: its new parent is found passing over it.
    const wxTreeItemId parent = node.IsOk() ? to.Parent(*Tree(), node) : wxTreeItemId();
    if (!parent.IsOk())
        throw new ArveloException("The node to move back is gone", ArveloException::Warning);
    SelectAndShow(node);
    const wxTreeItemId moved = Tree()->MoveNode(node, parent, to.index);
    SelectAndShow(moved);
    return moved;
}
