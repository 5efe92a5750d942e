#include "dialogs/node_info_dialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "app/main_frame.h"
#include "core/failure_report.h"
#include "workspace/tree_ctrl.h"

namespace
{
constexpr int ListWidth = 320;
constexpr int ListHeight = 100;
constexpr int ColumnWidth = 160;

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
    m_list->SetSize(ListWidth, ListHeight);
    m_list->SetColumnWidth(0, ColumnWidth);
    m_list->SetColumnWidth(1, ColumnWidth);
    SetAutoLayout(true);
    sizer->Add(m_list, 0, wxALIGN_CENTER | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, "&Ok");
    // Enter closes the dialog, also while the list has the focus.
    ok->SetDefault();
    sizer->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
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
    FitRows();
}

void ArveloNodeInfoDialog::FitRows()
{
    // On GTK a 320 x 100 list hides its last row under a scroll bar and cuts
    // the longer names. The list keeps its width and its two columns; the
    // names get the width they need and the list the height of its rows.
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    const int names = std::max(ColumnWidth, m_list->GetColumnWidth(0));
    m_list->SetColumnWidth(0, names);
    const wxSize frame = m_list->GetSize() - m_list->GetClientSize();
    m_list->SetColumnWidth(1, std::max(0, ListWidth - frame.x - names));
    int height = ListHeight;
    wxRect last;
    if (m_list->GetItemCount() > 0 && m_list->GetItemRect(m_list->GetItemCount() - 1, last))
        height = std::max(height, last.GetBottom() + 1 + frame.y);
    m_list->SetMinSize(wxSize(ListWidth, height));
    m_list->SetSize(ListWidth, height);
    GetSizer()->SetSizeHints(this);
    Fit();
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
