#pragma once

#include <cstddef>
#include <vector>

#include <wx/treectrl.h>

/// Walks the nodes below a tree item in document order, one at a time, so
/// that a caller may stop and go on later. Level by level rather than
/// recursively: a tree may be thousands of levels deep.
class ArveloTreeWalk
{
public:
    /// The nodes below top, not top itself.
    ArveloTreeWalk(const wxTreeCtrl& tree, const wxTreeItemId& top);

    /// The next node, or an invalid item once every node was given.
    wxTreeItemId Next();
    /// How deep the node Next gave last lies: 0 for a child of top.
    std::size_t Depth() const { return m_levels.size() - 2; }

private:
    struct Level
    {
        wxTreeItemId parent;
        wxTreeItemIdValue cookie = nullptr;
        wxTreeItemId next;
    };
    void Enter(const wxTreeItemId& parent);

    const wxTreeCtrl& m_tree;
    std::vector<Level> m_levels;
};
