#include "workspace/text_ctrl.h"

#include <wx/settings.h>

#include "core/exception.h"
#include "core/note_text.h"

namespace
{
// Text flush against the sash is hard to read and to select from.
constexpr int InnerMargin = 4;
// Strong enough to find on a page, faint enough to read the text through.
constexpr int MatchAlpha = 110;

wxColour SystemColour(wxSystemColour which)
{
    return wxSystemSettings::GetColour(which);
}
} // namespace

wxDEFINE_EVENT(ARVELO_EVT_NOTE_SHOWN, wxCommandEvent);

wxBEGIN_EVENT_TABLE(ArveloTextCtrl, wxStyledTextCtrl)
    EVT_STC_CHANGE(ArveloTextCtrl::Id, ArveloTextCtrl::OnChange)
    EVT_SYS_COLOUR_CHANGED(ArveloTextCtrl::OnSystemColoursChanged)
wxEND_EVENT_TABLE()

ArveloTextCtrl::ArveloTextCtrl(wxWindow* parent)
    : wxStyledTextCtrl(parent, Id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS),
      m_markedDirty(false)
{
    const wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_MODERN));
    SetFont(font);
    StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    // Notes are plain text: no symbol margin, and no sideways scrolling.
    for (int margin = 0; margin <= wxSTC_MAX_MARGIN; ++margin)
        SetMarginWidth(margin, 0);
    SetMargins(InnerMargin, InnerMargin);
    SetWrapMode(wxSTC_WRAP_WORD);
    SetUseHorizontalScrollBar(false);
    FollowSystemColours();
    IndicatorSetStyle(MatchIndicator, wxSTC_INDIC_FULLBOX);
    IndicatorSetAlpha(MatchIndicator, MatchAlpha);
    IndicatorSetOutlineAlpha(MatchIndicator, MatchAlpha);
    IndicatorSetUnder(MatchIndicator, true);
    IndicatorSetForeground(MatchIndicator, wxColour(0xF5, 0xC2, 0x11));
    // The empty editor starts with nothing to undo.
    EmptyUndoBuffer();
}

ArveloTextCtrl::~ArveloTextCtrl() = default;

void ArveloTextCtrl::CheckNotEmpty() const
{
    if (GetLastPosition() <= 0)
        throw new ArveloException("Empty note!", ArveloException::Information);
}

void ArveloTextCtrl::ShowNote(const NoteText& note)
{
    if (note.IsLatin1())
        ShowUtf8(note.Utf8().c_str());
    else
        ShowUtf8(note.CStr());
}

std::string_view ArveloTextCtrl::GetTextView() const
{
    const int length = GetLength();
    if (length <= 0)
        return std::string_view();
    return std::string_view(GetCharacterPointer(), static_cast<std::size_t>(length));
}

void ArveloTextCtrl::MarkMatches(const std::vector<std::pair<int, int>>& matches)
{
    ClearMatchMarks();
    SetIndicatorCurrent(MatchIndicator);
    for (const auto& [start, end] : matches)
        IndicatorFillRange(start, end - start);
}

void ArveloTextCtrl::ClearMatchMarks()
{
    SetIndicatorCurrent(MatchIndicator);
    IndicatorClearRange(0, GetLength());
}

void ArveloTextCtrl::SetInsertionPoint(long pos)
{
    GotoPos(static_cast<int>(pos == -1 ? GetLastPosition() : pos));
}

void ArveloTextCtrl::Clear()
{
    SetValue(wxString());
}

bool ArveloTextCtrl::IsModified() const
{
    return m_markedDirty || GetModify();
}

void ArveloTextCtrl::MarkDirty()
{
    m_markedDirty = true;
}

void ArveloTextCtrl::DiscardEdits()
{
    m_markedDirty = false;
    SetSavePoint();
}

void ArveloTextCtrl::DoSetValue(const wxString& value, int flags)
{
    if (flags & SetValue_SelectionOnly)
    {
        ReplaceSelection(value);
        return;
    }
    ShowUtf8(value.utf8_str());
    if (flags & SetValue_SendEvent)
        SendTextUpdatedEvent();
}

void ArveloTextCtrl::ShowUtf8(const char* text)
{
    // Showing a note is no edit: nothing to take back, nothing to save.
    {
        EventsSuppressor quiet(this);
        SetUndoCollection(false);
        // The toolkit copies the whole text into a wxString for each notice
        // of a change: most of the time a large note took to show.
        const int noticed = GetModEventMask();
        SetModEventMask(0);
        SetTextRaw(text);
        SetModEventMask(noticed);
        SetUndoCollection(true);
    }
    EmptyUndoBuffer();
    DiscardEdits();
    wxCommandEvent shown(ARVELO_EVT_NOTE_SHOWN, GetId());
    shown.SetEventObject(this);
    ProcessWindowEvent(shown);
}

void ArveloTextCtrl::FollowSystemColours()
{
    // The component draws in colours of its own unless given the desktop's.
    StyleSetForeground(wxSTC_STYLE_DEFAULT, SystemColour(wxSYS_COLOUR_WINDOWTEXT));
    StyleSetBackground(wxSTC_STYLE_DEFAULT, SystemColour(wxSYS_COLOUR_WINDOW));
    StyleClearAll();
    SetSelForeground(true, SystemColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    SetSelBackground(true, SystemColour(wxSYS_COLOUR_HIGHLIGHT));
    SetCaretForeground(SystemColour(wxSYS_COLOUR_WINDOWTEXT));
}

void ArveloTextCtrl::OnChange(wxStyledTextEvent& event)
{
    event.Skip();
    SendTextUpdatedEventIfAllowed();
}

void ArveloTextCtrl::OnSystemColoursChanged(wxSysColourChangedEvent& event)
{
    event.Skip();
    FollowSystemColours();
}
