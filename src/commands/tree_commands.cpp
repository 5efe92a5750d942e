#include <memory>
#include <vector>

#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/main_frame.h"
#include "commands/file_commands.h"
#include "commands/menu.h"
#include "commands/tree_context_menu.h"
#include "core/document_core.h"
#include "core/failure_report.h"
#include "history/branch_inserted.h"
#include "history/branch_removed.h"
#include "history/children_sorted.h"
#include "storage/exception.h"
#include "workspace/tree_ctrl.h"

namespace
{
std::vector<wxTreeItemId> ChildrenOf(const wxTreeCtrl* tree, const wxTreeItemId& parent)
{
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie))
        children.push_back(child);
    return children;
}

/// The name typed into the insert dialog; empty when cancelled. Throws
/// "Invalid node name" for a name nobody could click.
wxString AskNodeName(wxWindow* parent)
{
    wxTextEntryDialog dialog(parent, "Please enter the node name:", "Insert node", "New node",
                             wxOK | wxCANCEL);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    const wxString name = dialog.GetValue();
    if (!ArveloTreeCtrl::IsVisibleName(name))
        throw new ArveloException("Invalid node name", ArveloException::Information);
    return name;
}

/// The new node is where the user looks next: its parent opens to show it.
void ShowSelected(ArveloTreeCtrl* tree, const wxTreeItemId& node)
{
    tree->SelectItem(node);
    tree->EnsureVisible(node);
}

bool ConfirmDelete(wxWindow* parent, const wxString& question)
{
    wxMessageDialog dialog(parent, question, "Delete node", wxYES_NO | wxICON_EXCLAMATION);
    return dialog.ShowModal() == wxID_YES;
}
} // namespace

void ArveloMainFrame::OnInsertNode(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        const wxTreeItemId current = m_tree->GetCurrentNode();
        const wxString name = AskNodeName(this);
        if (name.empty())
            return;
        const wxTreeItemId added = m_tree->AddNode(current, name, false);
        auto edit = std::make_unique<ArveloBranchInserted>(m_tree, "Insert node", added);
        ShowSelected(m_tree, added);
        m_core->DocumentChanged(ArveloChange::Tree, std::move(edit));
    });
}

void ArveloMainFrame::OnInsertSibling(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        const wxTreeItemId current = m_tree->GetCurrentNode();
        const wxString name = AskNodeName(this);
        if (name.empty())
            return;
        // With no node selected there is no sibling to follow: the new node
        // goes where Insert node would put it, last at the top.
        wxTreeItemId added;
        if (m_tree->IsNode(current))
        {
            const ArveloTreeCtrl::Place place = m_tree->PlaceOf(current);
            added = m_tree->InsertNode(place.parent, place.index + 1, name);
        }
        else
        {
            added = m_tree->AddNode(current, name, false);
        }
        // Undone, the selection goes back to the node it followed.
        auto edit =
            std::make_unique<ArveloBranchInserted>(m_tree, "Insert sibling", added, 1, current);
        ShowSelected(m_tree, added);
        m_core->DocumentChanged(ArveloChange::Tree, std::move(edit));
    });
}

void ArveloMainFrame::OnDeleteNode(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        const wxTreeItemId current = m_tree->GetCurrentNode();
        if (!ConfirmDelete(this, "This will delete the current node and his children.\n"
                                 "Are you sure?"))
            return;
        wxTreeItemId first = current;
        size_t count = 1;
        if (current == m_tree->GetRootItem())
        {
            if (!ConfirmDelete(this, wxString("Invalid selection") + ". " + "Use root node?"))
                return;
            // Every node goes, as one change; the document stays bound to
            // its file: a later Save writes it empty.
            wxTreeItemIdValue cookie;
            first = m_tree->GetFirstChild(current, cookie);
            count = m_tree->GetChildrenCount(current, false);
            if (!first.IsOk())
                return;
        }
        m_core->DocumentChanged(ArveloChange::Tree,
                                ArveloBranchRemoved::Remove(m_tree, "Delete node", first, count));
    });
}

void ArveloMainFrame::OnSortChildren(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        const wxTreeItemId parent = m_tree->GetCurrentNode();
        const std::vector<wxTreeItemId> before = ChildrenOf(m_tree, parent);
        m_tree->SortChildren(parent);
        // A new order is what Save writes next.
        if (ChildrenOf(m_tree, parent) != before)
            m_core->DocumentChanged(
                ArveloChange::Tree,
                std::make_unique<ArveloChildrenSorted>(m_tree, "Sort children", parent, before));
        SetStatusText("<SortChildren> ", 0);
    });
}

void ArveloMainFrame::OnSaveSubTree(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        const wxTreeItemId current = m_tree->GetCurrentNode();
        int type = m_fileType;
        // Without an extension, so that the filter picked still decides.
        const wxString name =
            SuggestedName(m_tree->IsNode(current) ? m_tree->GetItemText(current) : wxString());
        const wxString path = AskSavePath(this, "Save sub tree", m_wildcard, type,
                                          BesideDocument(name), m_documentFile);
        if (path.empty())
            return;
        // A copy of part of the document: its own file name and state stay as they
        // are.
        m_core->SaveDocument(path, current, type, CopyModeLimit());
        SetStatusText("<SaveSubTree> " + path, 0);
    });
}

void ArveloMainFrame::OnRenameNode(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        const wxTreeItemId current = m_tree->GetCurrentNode();
        if (!m_tree->IsNode(current))
            throw new ArveloException("Invalid selection", ArveloException::Information);
        // F2 again while renaming would throw away what is being typed.
        if (m_tree->GetEditControl())
            return;
        m_tree->EnsureVisible(current);
        // The rename ends as one begun by a slow second click does.
        m_tree->EditLabel(current);
    });
}

void ArveloMainFrame::OnTreeItemMenu(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!m_tree->IsNode(item) || m_tree->GetEditControl())
        return;
    // The commands act on the selected node: the one clicked becomes it.
    if (!m_tree->IsSelected(item))
        m_tree->SelectItem(item);
    const std::unique_ptr<wxMenu> menu = NewTreeContextMenu(*m_menu->GetTreeMenu());
    // Asked here, where the menu bar's items are: what cannot act is off.
    menu->UpdateUI(GetEventHandler());
    m_tree->PopupMenu(menu.get(), event.GetPoint());
}

void ArveloMainFrame::OnTreeKey(wxTreeEvent& event)
{
    const wxKeyEvent& key = event.GetKeyEvent();
    int id = wxID_NONE;
    if (key.GetKeyCode() == WXK_DELETE)
        id = ID_DELETE_NODE;
    else if (key.GetKeyCode() == WXK_INSERT)
        id = ID_INSERT_NODE;
    if (id == wxID_NONE || key.HasAnyModifiers())
    {
        event.Skip();
        return;
    }
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}
