/*
 * Asks what part of a tree to print and whether top-level nodes start new pages. Two radio buttons
 * form one group, so setting either clears the other and reading one is enough. The dialog only
 * holds the answers; callers may preset them, then read them back through the getters.
 */
#include "dialogs/print_tree_dialog.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

ArveloPrintTreeDialog::ArveloPrintTreeDialog(wxWindow* parent, const wxString& title,
                                             bool branchSelected)
    : wxDialog(parent, wxID_ANY, title), m_branchButton(nullptr), m_wholeButton(nullptr),
      m_pageBreaks(nullptr)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts the group, and the next radio button joins it by lacking the flag, so it
    // must be created directly after this one.
    m_branchButton = new wxRadioButton(this, wxID_ANY, "&Selected branch", wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
    m_wholeButton = new wxRadioButton(this, wxID_ANY, "&Whole document");
    m_pageBreaks = new wxCheckBox(this, wxID_ANY, "Start each &top-level node on a new page");
    m_branchButton->Enable(branchSelected);
    (branchSelected ? m_branchButton : m_wholeButton)->SetValue(true);
    const wxSizerFlags row = wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 12);
    sizer->Add(m_branchButton, row);
    sizer->Add(m_wholeButton, row);
    sizer->AddSpacer(6);
    sizer->Add(m_pageBreaks, row);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL),
               wxSizerFlags().Expand().Border(wxALL, 12));
    SetSizerAndFit(sizer);
    CentreOnParent();
}

bool ArveloPrintTreeDialog::IsWholeDocument() const
{
    return m_wholeButton->GetValue();
}

bool ArveloPrintTreeDialog::IsPageBreakPerTopLevel() const
{
    return m_pageBreaks->GetValue();
}

// Without a selected branch the branch button is disabled, so passing false still selects the
// whole document.
void ArveloPrintTreeDialog::SetWholeDocument(bool whole)
{
    (whole || !m_branchButton->IsEnabled() ? m_wholeButton : m_branchButton)->SetValue(true);
}

void ArveloPrintTreeDialog::SetPageBreakPerTopLevel(bool breaks)
{
    m_pageBreaks->SetValue(breaks);
}
