#pragma once

#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>

/// The save dialog of Export tree: a file and a format, and whether the
/// selected branch or the whole document goes into it.
class ArveloExportTreeDialog : public wxFileDialog
{
public:
    /// Offers the selected branch when branchSelected, else only the whole
    /// document; opens in the folder of suggested, its name offered.
    ArveloExportTreeDialog(wxWindow* parent, const wxString& wildcard, const wxString& suggested,
                           bool branchSelected);

    bool IsWholeDocument() const { return m_choice.m_whole; }
    /// As the user's choice in the dialog would; ignored without a branch.
    void SetWholeDocument(bool whole) { m_choice.m_whole = whole || !m_choice.m_branch; }

private:
    class Choice : public wxFileDialogCustomizeHook
    {
    public:
        void AddCustomControls(wxFileDialogCustomize& customizer) override;
        void TransferDataFromCustomControls() override;

        bool m_branch = false;
        bool m_whole = true;
        wxFileDialogRadioButton* m_branchButton = nullptr;
        wxFileDialogRadioButton* m_wholeButton = nullptr;
    };

    Choice m_choice;
};
