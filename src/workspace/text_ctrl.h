#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/stc/stc.h>

class wxMenu;

#include "storage/note_text.h"

/// Sent by the editor (a command event, with the editor's id) each time it
/// shows a note, which it does without the notices of a change.
wxDECLARE_EVENT(ARVELO_EVT_NOTE_SHOWN, wxCommandEvent);

/// The note editor: plain text wrapped at words in a fixed-pitch font, in the
/// desktop's colours, with an undo history whose save point is the note as
/// shown last. Any change of its text is told as wxEVT_TEXT, as a text
/// control tells it.
class ArveloTextCtrl : public wxStyledTextCtrl
{
public:
    static constexpr wxWindowID Id = 1502;
    /// Marks the matches of a search: the first indicator left to the component's user.
    static constexpr int MatchIndicator = wxSTC_INDIC_CONTAINER;
    /// Web and mail addresses, shown as links: in the link colour and underlined.
    static constexpr int LinkIndicator = wxSTC_INDIC_CONTAINER + 1;
    static constexpr int LinkUnderlineIndicator = wxSTC_INDIC_CONTAINER + 2;

    explicit ArveloTextCtrl(wxWindow* parent);
    ~ArveloTextCtrl() override;

    /// The desktop's fixed-pitch font, which notes are shown in unless
    /// another is chosen.
    static wxFont DesktopFont();
    /// Shows the text in font; the zoom stays as it is.
    void SetTextFont(const wxFont& font);

    /// Colours the Markdown in notes in the theme's colours, or shows them
    /// plain.
    void SetMarkdownColours(bool coloured);
    bool HasMarkdownColours() const { return m_markdown; }

    /// Throws "Empty note!" when the editor holds no character at all.
    void CheckNotEmpty() const;

    /// Shows a note as it is kept, unmodified and with nothing to undo.
    void ShowNote(const NoteText& note);
    /// The note shown last, or the text it became at the last Rebase.
    const NoteText& GetShownNote() const { return m_shown; }
    /// The text shown is now note, as if shown so: nothing to undo.
    void Rebase(const NoteText& note);
    /// The text as UTF-8, as the component keeps it.
    std::string GetUtf8() const;
    /// Called before a new text replaces the one shown, whose history goes.
    void SetReplaceHook(std::function<void()> hook) { m_replaceHook = std::move(hook); }

    /// The text as the component holds it, UTF-8, read in place: valid until
    /// the next change.
    std::string_view GetTextView() const;

    /// Marks the ranges (start and end, in the component's byte positions)
    /// as matches of a search, in place of those marked before.
    void MarkMatches(const std::vector<std::pair<int, int>>& matches);
    void ClearMatchMarks();

    // As a text control has them: the component's own select up to the
    // caret and delete the selection.
    void SetInsertionPoint(long pos) override;
    void Clear() override;

    /// The editor's own context menu: Undo and Redo, sent on to the window,
    /// then the clipboard, each item disabled when it cannot act.
    std::unique_ptr<wxMenu> NewContextMenu();

    bool IsModified() const override;
    void MarkDirty() override;
    void DiscardEdits() override;

protected:
    /// SetValue and ChangeValue show a note, as ShowNote does.
    void DoSetValue(const wxString& value, int flags) override;

private:
    void ShowUtf8(const char* text);
    void FollowSystemColours();
    /// Marks the addresses in the text shown on screen, and only there: a
    /// note may be megabytes, and what scrolls into view is marked then.
    void MarkVisibleLinks();
    /// The runs of one mark between start and end, relative to start.
    std::vector<std::pair<std::size_t, std::size_t>> MarksBetween(int indicator, int start,
                                                                  int end);
    void OnChange(wxStyledTextEvent& event);
    void OnUpdateUI(wxStyledTextEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnSystemColoursChanged(wxSysColourChangedEvent& event);

    bool m_markdown;
    // The component's own lexer, which styles nothing.
    int m_plainLexer;
    // Set by MarkDirty: a change that the undo history does not hold.
    bool m_markedDirty;
    NoteText m_shown;
    std::function<void()> m_replaceHook;
    // What was typed last and when: typing is taken back a word or a pause at a time.
    wxChar m_lastTyped;
    std::chrono::steady_clock::time_point m_lastTypedAt;

    wxDECLARE_EVENT_TABLE();
};
