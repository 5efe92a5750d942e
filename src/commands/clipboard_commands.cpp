#include <memory>
#include <vector>

#include "app/main_frame.h"
#include "core/branch_clipboard.h"
#include "core/document_core.h"
#include "core/failure_report.h"
#include "history/branch_inserted.h"
#include "history/branch_removed.h"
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
        m_core->DocumentChanged(ArveloChange::Tree,
                                ArveloBranchRemoved::Remove(m_tree, "Cut node", node));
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
            m_core->InsertNodes(notes.document, parent, m_tree->GetChildrenCount(parent, false));
        if (placed.empty())
            return;
        auto edit = std::make_unique<ArveloBranchInserted>(m_tree, "Paste node", placed.front(),
                                                           placed.size());
        ShowSelected(m_tree, placed.front());
        m_core->DocumentChanged(ArveloChange::Tree, std::move(edit));
    });
}

void ArveloMainFrame::OnDuplicateNode(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        const wxTreeItemId node = SelectedNode(m_tree);
        if (!node.IsOk())
            return;
        // The copy takes the note as the editor shows it; the typing stays
        // the editor's to take back.
        m_tree->StoreNote(false);
        const ArveloTreeCtrl::Place place = m_tree->PlaceOf(node);
        const wxTreeItemId copy = m_tree->CopyNode(node, place.parent, place.index + 1);
        auto edit = std::make_unique<ArveloBranchInserted>(m_tree, "Duplicate node", copy, 1, node);
        ShowSelected(m_tree, copy);
        m_core->DocumentChanged(ArveloChange::Tree, std::move(edit));
    });
}
