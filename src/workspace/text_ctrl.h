#pragma once

#include <wx/stc/stc.h>

class NoteText;

/// The note editor: plain text wrapped at words in a fixed-pitch font, in the
/// desktop's colours, with an undo history whose save point is the note as
/// shown last. Any change of its text is told as wxEVT_TEXT, as a text
/// control tells it.
class ArveloTextCtrl : public wxStyledTextCtrl
{
public:
    static constexpr wxWindowID Id = 1502;

    explicit ArveloTextCtrl(wxWindow* parent);
    ~ArveloTextCtrl() override;

    /// Throws "Empty note!" when the editor holds no character at all.
    void CheckNotEmpty() const;

    /// Shows a note as it is kept, unmodified and with nothing to undo.
    void ShowNote(const NoteText& note);

    // As a text control has them: the component's own select up to the
    // caret and delete the selection.
    void SetInsertionPoint(long pos) override;
    void Clear() override;

    bool IsModified() const override;
    void MarkDirty() override;
    void DiscardEdits() override;

protected:
    /// SetValue and ChangeValue show a note, as ShowNote does.
    void DoSetValue(const wxString& value, int flags) override;

private:
    void ShowUtf8(const char* text);
    void FollowSystemColours();
    void OnChange(wxStyledTextEvent& event);
    void OnSystemColoursChanged(wxSysColourChangedEvent& event);

    // Set by MarkDirty: a change that the undo history does not hold.
    bool m_markedDirty;

    wxDECLARE_EVENT_TABLE();
};
