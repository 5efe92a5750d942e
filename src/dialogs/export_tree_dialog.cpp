/*
 * Extends the toolkit's save dialog with two radio buttons through a customize hook. Choice
 * carries the setting in and out: the constructor presets it, AddCustomControls shows it, and
 * TransferDataFromCustomControls reads it back.
 */
#include "dialogs/export_tree_dialog.h"

#include <wx/filename.h>

ArveloExportTreeDialog::ArveloExportTreeDialog(wxWindow* parent, const wxString& wildcard,
                                               const wxString& suggested, bool branchSelected)
    : wxFileDialog(parent, "Export tree", wxPathOnly(suggested),
                   wxFileName(suggested).GetFullName(), wildcard,
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR)
{
    m_choice.m_branch = branchSelected;
    m_choice.m_whole = !branchSelected;
    // The toolkit keeps a pointer to the hook, so it is a member living as long as the dialog.
    SetCustomizeHook(m_choice);
}

void ArveloExportTreeDialog::Choice::AddCustomControls(wxFileDialogCustomize& customizer)
{
    m_branchButton = customizer.AddRadioButton("Selected &branch");
    m_wholeButton = customizer.AddRadioButton("&Whole document");
    m_branchButton->Enable(m_branch);
    (m_whole ? m_wholeButton : m_branchButton)->SetValue(true);
}

void ArveloExportTreeDialog::Choice::TransferDataFromCustomControls()
{
    m_whole = m_wholeButton->GetValue();
}
