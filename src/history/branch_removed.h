#pragma once

#include <memory>

#include "history/branch.h"
#include "history/edit.h"
#include "history/place.h"

/// Nodes taken out of the tree (delete, cut), held with their notes by
/// reference. Undo puts them back where they were; Do takes them out again.
class ArveloBranchRemoved : public ArveloEdit
{
public:
    /// Takes count siblings from first on out of the tree, the editor's text
    /// kept first, and returns the edit to hand to ArveloCore::DocumentChanged.
    static std::unique_ptr<ArveloBranchRemoved> Remove(ArveloTreeCtrl* tree, const wxString& name,
                                                       const wxTreeItemId& first,
                                                       std::size_t count = 1);

    bool Do() override;
    bool Undo() override;
    /// The nodes taken, while they are out of the tree (right after Remove).
    const ArveloBranch& GetBranch() const { return m_taken; }

private:
    ArveloBranchRemoved(ArveloTreeCtrl* tree, const wxString& name, const ArveloPlace& place,
                        std::size_t count);

    ArveloPlace m_place;
    std::size_t m_count;
    ArveloBranch m_taken;
};
