#include "workspace/tree_ctrl.h"

#include <memory>

#include <wx/imaglist.h>

#include "core/exception.h"
#include "resources/resources.h"
#include "workspace/text_ctrl.h"

ArveloTreeItemData::ArveloTreeItemData(const wxString& note) : m_note(note) {}

ArveloTreeItemData::~ArveloTreeItemData() = default;

wxBEGIN_EVENT_TABLE(ArveloTreeCtrl, wxTreeCtrl)
    EVT_TREE_SEL_CHANGED(ArveloTreeCtrl::Id, ArveloTreeCtrl::OnSelChanged)
    EVT_TREE_SEL_CHANGING(ArveloTreeCtrl::Id, ArveloTreeCtrl::OnSelChanging)
wxEND_EVENT_TABLE()

ArveloTreeCtrl::ArveloTreeCtrl(wxWindow* parent, ArveloTextCtrl* editor)
    : wxTreeCtrl(parent, Id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT),
      m_modified(false), m_editor(nullptr), m_imageList(nullptr)
{
    if (!editor)
        throw new ArveloException("Null pointer - ArveloTextCtrl", ArveloException::Fatal);
    m_editor = editor;
    BuildImageList();
}

ArveloTreeCtrl::~ArveloTreeCtrl() = default;

void ArveloTreeCtrl::BuildImageList()
{
    m_imageList = new wxImageList(ImageSize, ImageSize, true, 1);
    for (int state = 0; state < 4; ++state)
        m_imageList->Add(ArveloTreeBitmap(state));
    AssignImageList(m_imageList);
}

wxTreeItemId ArveloTreeCtrl::AddNode(const wxTreeItemId& parent, const wxString& name, bool asRoot)
{
    wxTreeItemId item = asRoot ? AddRoot(name) : AppendItem(parent, name);
    for (int state = wxTreeItemIcon_Normal; state < wxTreeItemIcon_Max; ++state)
        SetItemImage(item, state, static_cast<wxTreeItemIcon>(state));
    return item;
}

void ArveloTreeCtrl::CheckNotEmpty() const
{
    if (GetCount() == 0)
        throw new ArveloException("Empty tree!", ArveloException::Information);
}

void ArveloTreeCtrl::Clear()
{
    DeleteAllItems();
    ShowInEditor(wxEmptyString);
}

wxTreeItemId ArveloTreeCtrl::GetCurrentNode() const
{
    wxTreeItemId item = GetSelection();
    if (item.IsOk())
        return item;
    item = GetRootItem();
    if (item.IsOk())
        return item;
    throw new ArveloException("Invalid tree", ArveloException::Information);
}

void ArveloTreeCtrl::DeleteNode(const wxTreeItemId& item)
{
    DeleteChildren(item);
    Delete(item);
}

void ArveloTreeCtrl::StoreNote(bool checkModified)
{
    if (checkModified && m_editor->IsModified())
        m_modified = true;
    wxTreeItemId selected = GetSelection();
    if (!selected.IsOk())
        return;
    // The toolkit's tree does not free the data it replaces.
    std::unique_ptr<wxTreeItemData> previous(GetItemData(selected));
    SetItemData(selected, new ArveloTreeItemData(m_editor->GetValue()));
}

void ArveloTreeCtrl::OnSelChanging(wxTreeEvent& WXUNUSED(event))
{
    StoreNote(true);
}

void ArveloTreeCtrl::OnSelChanged(wxTreeEvent& event)
{
    wxTreeItemId item = event.GetItem();
    auto* data = item.IsOk() ? dynamic_cast<ArveloTreeItemData*>(GetItemData(item)) : nullptr;
    ShowInEditor(data ? data->GetNote() : wxString());
}

void ArveloTreeCtrl::ShowInEditor(const wxString& note)
{
    m_editor->SetValue(note);
    // A note just shown is unedited; the GTK control keeps its old flag otherwise.
    m_editor->DiscardEdits();
}
