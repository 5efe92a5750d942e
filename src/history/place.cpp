/*
 * Turns a node into a path of child indexes and finds a node again from such a path. Of climbs
 * from the item to the root, Parent walks the same steps down, and Item takes the last one. A path
 * fits the tree's shape at the time it was taken, so edits rely on being undone and redone in
 * order.
 */
#include "history/place.h"

#include "workspace/tree_ctrl.h"

namespace
{
// Counted by walking the children: the tree's own sibling lookups search the
// parent's whole list each time.
std::size_t IndexAmongSiblings(const ArveloTreeCtrl& tree, const wxTreeItemId& item)
{
    const wxTreeItemId parent = tree.GetItemParent(item);
    std::size_t index = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk() && child != item;
         child = tree.GetNextChild(parent, cookie))
        ++index;
    return index;
}

wxTreeItemId ChildAt(const ArveloTreeCtrl& tree, const wxTreeItemId& parent, std::size_t index,
                     const wxTreeItemId& skip)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie))
    {
        // Passed over without using up index: among A, B and C with A skipped, index 1 gives C.
        if (child == skip)
            continue;
        if (index-- == 0)
            return child;
    }
    return wxTreeItemId();
}
} // namespace

ArveloPlace ArveloPlace::Of(const ArveloTreeCtrl& tree, const wxTreeItemId& item)
{
    ArveloPlace place;
    place.index = IndexAmongSiblings(tree, item);
    const wxTreeItemId root = tree.GetRootItem();
    // Climbing meets the nearest parent first, hence the insert at the front. A node right under
    // the root gets an empty parent path.
    for (wxTreeItemId node = tree.GetItemParent(item); node.IsOk() && node != root;
         node = tree.GetItemParent(node))
        place.parent.insert(place.parent.begin(), IndexAmongSiblings(tree, node));
    return place;
}

wxTreeItemId ArveloPlace::Parent(const ArveloTreeCtrl& tree, const wxTreeItemId& skip) const
{
    wxTreeItemId node = tree.GetRootItem();
    for (std::size_t step : parent)
    {
        if (!node.IsOk())
            break;
        node = ChildAt(tree, node, step, skip);
    }
    return node;
}

wxTreeItemId ArveloPlace::Item(const ArveloTreeCtrl& tree) const
{
    const wxTreeItemId above = Parent(tree);
    return above.IsOk() ? ChildAt(tree, above, index, wxTreeItemId()) : wxTreeItemId();
}
