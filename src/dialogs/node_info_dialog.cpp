#include "dialogs/node_info_dialog.h"

#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "app/main_frame.h"
#include "core/exception.h"
#include "workspace/tree_ctrl.h"

namespace
{
wxString Decimal(size_t count)
{
    return wxString(std::to_string(count));
}

wxString NoteLength(ArveloTreeCtrl* tree, const wxTreeItemId& item)
{
    auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item));
    if (!data || data->GetNoteLength() == 0)
        return "-No text-";
    return Decimal(data->GetNoteLength());
}

// Top-level windows go through the toolkit's delayed destruction, also when
// filling the dialog throws.
struct DestroyWindow
{
    void operator()(wxWindow* window) const { window->Destroy(); }
};
} // namespace

ArveloNodeInfoDialog::ArveloNodeInfoDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Node info", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU),
      m_list(nullptr)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->InsertColumn(0, "Attribute", wxLIST_FORMAT_LEFT);
    m_list->InsertColumn(1, "Value", wxLIST_FORMAT_LEFT);
    m_list->SetSize(320, 100);
    m_list->SetColumnWidth(0, 160);
    m_list->SetColumnWidth(1, 160);
    SetAutoLayout(true);
    sizer->Add(m_list, 0, wxALIGN_CENTER | wxALL, 5);
    sizer->Add(new wxButton(this, wxID_OK, "&Ok"), 0, wxALIGN_CENTER | wxALL, 5);
    sizer->SetSizeHints(this);
    sizer->Fit(this);
    SetSizer(sizer);
}

ArveloNodeInfoDialog::~ArveloNodeInfoDialog() = default;

void ArveloNodeInfoDialog::FillNodeInfo(ArveloTreeCtrl* tree, const wxTreeItemId& item)
{
    if (!tree)
        throw new ArveloException("Invalid tree", ArveloException::Information);
    // The note being edited is measured as typed, not as last stored.
    tree->StoreNote(true);
    AddRow("Node name", tree->GetItemText(item));
    AddRow(wxEmptyString, wxEmptyString);
    AddRow("Total tree nodes", Decimal(tree->GetCount()));
    if (tree->ItemHasChildren(item))
    {
        AddRow("Node children", Decimal(tree->GetChildrenCount(item, false)));
        AddRow("Node children (recursive)", Decimal(tree->GetChildrenCount(item, true)));
    }
    AddRow(wxEmptyString, wxEmptyString);
    AddRow("Note length", NoteLength(tree, item));
}

void ArveloNodeInfoDialog::AddRow(const wxString& attribute, const wxString& value)
{
    const long row = m_list->InsertItem(m_list->GetItemCount(), attribute);
    m_list->SetItem(row, 1, value);
}

void ArveloMainFrame::OnNodeInfo(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        const wxTreeItemId current = m_tree->GetCurrentNode();
        if (!current.IsOk() || current == m_tree->GetRootItem())
            throw new ArveloException("Invalid selection", ArveloException::Information);
        std::unique_ptr<ArveloNodeInfoDialog, DestroyWindow> dialog(new ArveloNodeInfoDialog(this));
        dialog->FillNodeInfo(m_tree, current);
        dialog->ShowModal();
    });
}
