#include <vector>

#include "app/main_frame.h"
#include "core/branch_clipboard.h"
#include "core/document_core.h"
#include "core/exception.h"
#include "workspace/tree_ctrl.h"

namespace
{
/// The node the user sees selected; none while a label is being edited,
/// where the keys belong to the edit.
wxTreeItemId SelectedNode(const ArveloTreeCtrl* tree)
{
    if (tree->GetEditControl())
        return wxTreeItemId();
    const wxTreeItemId node = tree->GetSelection();
    return tree->IsNode(node) && tree->IsSelected(node) ? node : wxTreeItemId();
}

/// Puts what was read into the tree at a place; the nodes placed at its top.
std::vector<wxTreeItemId> InsertBranch(ArveloCore* core, ParsedNotes& notes,
                                       const ArveloTreeCtrl::Place& at)
{
    return core->InsertNodes(notes, at.parent, at.index);
}

void RemoveBranch(ArveloTreeCtrl* tree, const wxTreeItemId& node)
{
    tree->DeleteNode(node);
}

void ShowSelected(ArveloTreeCtrl* tree, const wxTreeItemId& node)
{
    tree->SelectItem(node);
    tree->EnsureVisible(node);
}
} // namespace

void ArveloMainFrame::OnCopyNode(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        const wxTreeItemId node = SelectedNode(m_tree);
        if (node.IsOk())
            ArveloBranchClipboard::Put(*m_core, *m_tree, node);
    });
}

void ArveloMainFrame::OnCutNode(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        const wxTreeItemId node = SelectedNode(m_tree);
        if (!node.IsOk())
            return;
        // Only a branch safely on the clipboard leaves the tree.
        ArveloBranchClipboard::Put(*m_core, *m_tree, node);
        RemoveBranch(m_tree, node);
        m_core->DocumentChanged(ArveloChange::Tree);
    });
}

void ArveloMainFrame::OnPasteNode(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        if (m_tree->GetEditControl())
            return;
        // Read whole before the tree is touched: a refusal changes nothing.
        ParsedNotes notes = ArveloBranchClipboard::Take();
        const wxTreeItemId selected = SelectedNode(m_tree);
        const wxTreeItemId parent = selected.IsOk() ? selected : m_tree->GetCurrentNode();
        const std::vector<wxTreeItemId> placed =
            InsertBranch(m_core.get(), notes, {parent, m_tree->GetChildrenCount(parent, false)});
        if (placed.empty())
            return;
        ShowSelected(m_tree, placed.front());
        m_core->DocumentChanged(ArveloChange::Tree);
    });
}

void ArveloMainFrame::OnDuplicateNode(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        const wxTreeItemId node = SelectedNode(m_tree);
        if (!node.IsOk())
            return;
        // The copy takes the note as the editor shows it.
        m_tree->StoreNote(true);
        const ArveloTreeCtrl::Place place = m_tree->PlaceOf(node);
        const wxTreeItemId copy = m_tree->CopyNode(node, place.parent, place.index + 1);
        ShowSelected(m_tree, copy);
        m_core->DocumentChanged(ArveloChange::Tree);
    });
}
