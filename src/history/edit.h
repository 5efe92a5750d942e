#pragma once

#include <wx/cmdproc.h>
#include <wx/treebase.h>

class ArveloTreeCtrl;

/// One change of the document that the history can take back and make
/// again. A command makes its change first, then hands the edit that
/// describes it to ArveloCore::DocumentChanged, which records it: Undo takes
/// the change back, Do makes it again (never called on the first time).
/// Edits find their nodes by ArveloPlace, never by wxTreeItemId, which a
/// move or a rebuilt branch kills. Undo and Do select the node they act on,
/// or, putting a branch back, what the change found selected.
class ArveloEdit : public wxCommand
{
public:
    /// name follows "Undo " and "Redo " in the Edit menu: "Delete node".
    ArveloEdit(ArveloTreeCtrl* tree, const wxString& name);

    /// True for typing held by the editor's own history.
    virtual bool IsTyping() const { return false; }

protected:
    ArveloTreeCtrl* Tree() const { return m_tree; }
    /// Selects item, opening its parents and scrolling it into view.
    void SelectAndShow(const wxTreeItemId& item) const;

private:
    ArveloTreeCtrl* m_tree;
};
