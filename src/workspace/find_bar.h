#pragma once

#include <vector>

#include <wx/panel.h>

#include "storage/text_matcher.h"

class wxButton;
class wxCheckBox;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class ArveloTextCtrl;

/// The bar below the note editor that holds what to find, how, and what to
/// put in its place. It searches nothing itself: its keys, buttons and typing
/// raise menu commands, which the main window handles as it does the menu's.
class ArveloFindBar : public wxPanel
{
public:
    // Raised as wxEVT_MENU; the menu's own items share the first two.
    enum
    {
        ID_FIND_NEXT = 1131,
        ID_FIND_PREVIOUS = 1132,
        ID_FIND_AS_TYPED = 1134,
        ID_REPLACE_ONE = 1135,
        ID_REPLACE_IN_NOTE = 1136,
        ID_REPLACE_EVERYWHERE = 1137
    };

    /// Takes its place below the editor in their common parent, hidden.
    ArveloFindBar(wxWindow* parent, ArveloTextCtrl* editor);
    ~ArveloFindBar() override;

    /// Shows the bar, with the replacement row or without, and puts the
    /// keyboard in the text to find with that text selected.
    void Open(bool withReplace);
    /// Hides the bar and hands the keyboard back to the editor, whose
    /// selection stays where the last search left it.
    void Close();
    bool IsReplacing() const;

    wxString GetFindText() const;
    void SetFindText(const wxString& text);
    bool IsMatchCase() const;
    bool IsWholeWord() const;
    bool IsRegularExpression() const;
    wxString GetReplaceText() const;
    void SetReplaceText(const wxString& text);
    bool IsAlsoInLabels() const;

    /// What the bar's text and options ask for; it may not compile.
    TextMatcher MakeMatcher() const;
    /// Marks every match in the open note, in place of the marks before, and
    /// returns them; marks nothing for an empty or broken pattern.
    std::vector<TextMatcher::Match> MarkMatches();

    /// The line that tells how the last search went.
    void SetMessage(const wxString& message);
    wxString GetMessage() const;

    // The controls themselves, for the tests that click and type into them.
    wxTextCtrl* GetFindCtrl() const { return m_find; }
    wxTextCtrl* GetReplaceCtrl() const { return m_replace; }
    wxCheckBox* GetMatchCaseCtrl() const { return m_matchCase; }
    wxCheckBox* GetWholeWordCtrl() const { return m_wholeWord; }
    wxCheckBox* GetRegularExpressionCtrl() const { return m_regex; }
    wxCheckBox* GetAlsoInLabelsCtrl() const { return m_alsoInLabels; }

private:
    wxTextCtrl* NewField(const char* name, const char* hint);
    wxButton* NewButton(int id, const char* label);
    wxSizer* BuildFindRow();
    wxSizer* BuildOptionsRow();
    wxSizer* BuildReplaceRow();
    wxSizer* BuildReplaceAllRow();
    void SendCommand(int id);
    void Relayout();
    /// Takes the height the rows need at the pane's width, no more.
    void FitRowsToWidth();
    void OnPaneSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnFindTextChanged(wxCommandEvent& event);
    void OnOptionChanged(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnNoteShown(wxCommandEvent& event);
    void OnNoteEdited(wxCommandEvent& event);

    ArveloTextCtrl* m_editor;
    wxTextCtrl* m_find;
    wxCheckBox* m_matchCase;
    wxCheckBox* m_wholeWord;
    wxCheckBox* m_regex;
    wxStaticText* m_message;
    wxTextCtrl* m_replace;
    wxCheckBox* m_alsoInLabels;
    wxSizer* m_replaceRow;
    wxSizer* m_replaceAllRow;
    // Set while a renewal of the marks after an edit waits for its turn.
    bool m_markingPending;

    wxDECLARE_EVENT_TABLE();
};
