#pragma once

#include <cstddef>
#include <vector>

#include <wx/treebase.h>

class ArveloTreeCtrl;

/// Where a node sits, in numbers that outlive the tree's item ids: the
/// child indexes from the hidden root down to its parent, then its own index.
struct ArveloPlace
{
    std::vector<std::size_t> parent;
    std::size_t index = 0;

    static ArveloPlace Of(const ArveloTreeCtrl& tree, const wxTreeItemId& item);
    /// The parent node, counting children as if skip were not there; an
    /// invalid id when the tree has no such node.
    wxTreeItemId Parent(const ArveloTreeCtrl& tree, const wxTreeItemId& skip = {}) const;
    /// The node at this place; an invalid id when there is none.
    wxTreeItemId Item(const ArveloTreeCtrl& tree) const;

    bool operator==(const ArveloPlace&) const = default;
};
