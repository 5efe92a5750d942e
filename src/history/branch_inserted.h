#pragma once

#include <memory>
#include <optional>

#include "history/branch.h"
#include "history/edit.h"
#include "history/place.h"

/// Nodes put into the tree (insert, paste, duplicate): count siblings from
/// first on, with everything below them. Undo takes them out again, holding
/// their notes by reference; Do puts them back.
class ArveloBranchInserted : public ArveloEdit
{
public:
    /// Made right after the insertion, while first is in its place. Undo
    /// selects shownAfterUndo, a node above or before the new ones (the
    /// original of a duplicate), else their parent.
    ArveloBranchInserted(ArveloTreeCtrl* tree, const wxString& name, const wxTreeItemId& first,
                         std::size_t count = 1, const wxTreeItemId& shownAfterUndo = {});

    bool Do() override;
    bool Undo() override;

private:
    ArveloPlace m_place;
    std::size_t m_count;
    std::optional<ArveloPlace> m_shownAfterUndo;
    ArveloBranch m_taken;
};
