#pragma once

#include <wx/dialog.h>
#include <wx/treebase.h>

class wxListCtrl;
class ArveloTreeCtrl;

/// Figures about one node of the note tree, shown as attribute and value rows;
/// Enter, Escape, the button and the close box all close it.
class ArveloNodeInfoDialog : public wxDialog
{
public:
    explicit ArveloNodeInfoDialog(wxWindow* parent);
    ~ArveloNodeInfoDialog() override;

    /// Stores the note being edited, then lists the figures of item.
    void FillNodeInfo(ArveloTreeCtrl* tree, const wxTreeItemId& item);

    wxListCtrl* GetList() const { return m_list; }

private:
    void AddRow(const wxString& attribute, const wxString& value);
    /// Sizes the list to show every row and every attribute name in full.
    void FitRows();

    wxListCtrl* m_list;
};
