#pragma once

#include <vector>

#include "history/edit.h"
#include "history/place.h"

/// The children of one node put in a new order (Sort children). Undo puts
/// back the order they had, Do the sorted one.
class ArveloChildrenSorted : public ArveloEdit
{
public:
    /// Made right after the sort: before holds the children in their old order.
    ArveloChildrenSorted(ArveloTreeCtrl* tree, const wxString& name, const wxTreeItemId& parent,
                         const std::vector<wxTreeItemId>& before);

    bool Do() override;
    bool Undo() override;

private:
    void Order(const std::vector<std::size_t>& ranks);

    ArveloPlace m_parent;
    bool m_parentIsRoot;
    // The old place of each child in the sorted order.
    std::vector<std::size_t> m_oldPlaces;
};
