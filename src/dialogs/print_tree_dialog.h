#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxRadioButton;

/// Asked before a tree is printed or previewed: the selected branch or the
/// whole document, and whether each top-level node starts a page.
class ArveloPrintTreeDialog : public wxDialog
{
public:
    /// Offers the selected branch when branchSelected, else only the whole document.
    ArveloPrintTreeDialog(wxWindow* parent, const wxString& title, bool branchSelected);

    bool IsWholeDocument() const;
    bool IsPageBreakPerTopLevel() const;
    /// As the user's choices would; a branch cannot be chosen without one.
    void SetWholeDocument(bool whole);
    void SetPageBreakPerTopLevel(bool breaks);

private:
    wxRadioButton* m_branchButton;
    wxRadioButton* m_wholeButton;
    wxCheckBox* m_pageBreaks;
};
