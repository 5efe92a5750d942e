#pragma once

#include <wx/dialog.h>
#include <wx/treebase.h>

class wxListCtrl;
class ArveloTreeCtrl;

/// Figures about one node of the note tree, shown as attribute and value rows.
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

    wxListCtrl* m_list;
};
