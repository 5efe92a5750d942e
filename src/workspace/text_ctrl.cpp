#include "workspace/text_ctrl.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <wx/menu.h>
#include <wx/settings.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "storage/exception.h"
#include "storage/note_text.h"
#include "storage/text_links.h"
#include "workspace/markdown_style.h"

namespace
{
// Text flush against the sash is hard to read and to select from.
constexpr int InnerMargin = 4;
// Strong enough to find on a page, faint enough to read the text through.
constexpr int MatchAlpha = 110;
// How far before and after the text on screen an address that runs into it
// is looked for.
constexpr int LinkReach = 2048;
// Typing after a pause this long is taken back apart from what came before.
constexpr std::chrono::milliseconds TypingPause(1500);

bool IsWordCharacter(wxChar c)
{
    return wxIsalnum(c) || c == '_';
}

bool IsBlank(wxChar c)
{
    return c == ' ' || c == '\t';
}

// Typing goes back a word at a time: the blanks before a word with the word,
// the marks after it too. A step starts at the first blank after anything
// else, and at a word after a mark.
bool StartsStep(wxChar last, wxChar typed)
{
    if (IsBlank(typed))
        return !IsBlank(last);
    return IsWordCharacter(typed) && !IsWordCharacter(last) && !IsBlank(last);
}

struct EditorKey
{
    int key;
    int modifiers;
    int command;
};

constexpr int Shift = wxSTC_KEYMOD_SHIFT;
constexpr int Ctrl = wxSTC_KEYMOD_CTRL;

// The keys a GTK text view has, each on the component's nearest command.
// The component's others go: the window's own keys (undo, the moves,
// Ctrl+D) and the input method's (Ctrl+Shift+U) reach them, and no stray key
// changes case, cuts or swaps lines. Tab is typed as a character, with the
// typing around it.
const EditorKey EditorKeys[] = {
    {wxSTC_KEY_LEFT, 0, wxSTC_CMD_CHARLEFT},
    {wxSTC_KEY_LEFT, Shift, wxSTC_CMD_CHARLEFTEXTEND},
    {wxSTC_KEY_LEFT, Ctrl, wxSTC_CMD_WORDLEFT},
    {wxSTC_KEY_LEFT, Ctrl | Shift, wxSTC_CMD_WORDLEFTEXTEND},
    {wxSTC_KEY_RIGHT, 0, wxSTC_CMD_CHARRIGHT},
    {wxSTC_KEY_RIGHT, Shift, wxSTC_CMD_CHARRIGHTEXTEND},
    {wxSTC_KEY_RIGHT, Ctrl, wxSTC_CMD_WORDRIGHTEND},
    {wxSTC_KEY_RIGHT, Ctrl | Shift, wxSTC_CMD_WORDRIGHTENDEXTEND},
    {wxSTC_KEY_UP, 0, wxSTC_CMD_LINEUP},
    {wxSTC_KEY_UP, Shift, wxSTC_CMD_LINEUPEXTEND},
    {wxSTC_KEY_UP, Ctrl, wxSTC_CMD_PARAUP},
    {wxSTC_KEY_UP, Ctrl | Shift, wxSTC_CMD_PARAUPEXTEND},
    {wxSTC_KEY_DOWN, 0, wxSTC_CMD_LINEDOWN},
    {wxSTC_KEY_DOWN, Shift, wxSTC_CMD_LINEDOWNEXTEND},
    {wxSTC_KEY_DOWN, Ctrl, wxSTC_CMD_PARADOWN},
    {wxSTC_KEY_DOWN, Ctrl | Shift, wxSTC_CMD_PARADOWNEXTEND},
    {wxSTC_KEY_HOME, 0, wxSTC_CMD_HOMEDISPLAY},
    {wxSTC_KEY_HOME, Shift, wxSTC_CMD_HOMEDISPLAYEXTEND},
    {wxSTC_KEY_HOME, Ctrl, wxSTC_CMD_DOCUMENTSTART},
    {wxSTC_KEY_HOME, Ctrl | Shift, wxSTC_CMD_DOCUMENTSTARTEXTEND},
    {wxSTC_KEY_END, 0, wxSTC_CMD_LINEENDDISPLAY},
    {wxSTC_KEY_END, Shift, wxSTC_CMD_LINEENDDISPLAYEXTEND},
    {wxSTC_KEY_END, Ctrl, wxSTC_CMD_DOCUMENTEND},
    {wxSTC_KEY_END, Ctrl | Shift, wxSTC_CMD_DOCUMENTENDEXTEND},
    {wxSTC_KEY_PRIOR, 0, wxSTC_CMD_PAGEUP},
    {wxSTC_KEY_PRIOR, Shift, wxSTC_CMD_PAGEUPEXTEND},
    {wxSTC_KEY_NEXT, 0, wxSTC_CMD_PAGEDOWN},
    {wxSTC_KEY_NEXT, Shift, wxSTC_CMD_PAGEDOWNEXTEND},
    {wxSTC_KEY_DELETE, 0, wxSTC_CMD_CLEAR},
    {wxSTC_KEY_DELETE, Shift, wxSTC_CMD_CUT},
    {wxSTC_KEY_DELETE, Ctrl, wxSTC_CMD_DELWORDRIGHTEND},
    {wxSTC_KEY_DELETE, Ctrl | Shift, wxSTC_CMD_DELLINERIGHT},
    {wxSTC_KEY_BACK, 0, wxSTC_CMD_DELETEBACK},
    {wxSTC_KEY_BACK, Shift, wxSTC_CMD_DELETEBACK},
    {wxSTC_KEY_BACK, Ctrl, wxSTC_CMD_DELWORDLEFT},
    {wxSTC_KEY_BACK, Ctrl | Shift, wxSTC_CMD_DELLINELEFT},
    {wxSTC_KEY_RETURN, 0, wxSTC_CMD_NEWLINE},
    {wxSTC_KEY_RETURN, Shift, wxSTC_CMD_NEWLINE},
    {wxSTC_KEY_INSERT, 0, wxSTC_CMD_EDITTOGGLEOVERTYPE},
    {wxSTC_KEY_INSERT, Shift, wxSTC_CMD_PASTE},
    {wxSTC_KEY_INSERT, Ctrl, wxSTC_CMD_COPY},
    {'X', Ctrl, wxSTC_CMD_CUT},
    {'C', Ctrl, wxSTC_CMD_COPY},
    {'V', Ctrl, wxSTC_CMD_PASTE},
    {'A', Ctrl, wxSTC_CMD_SELECTALL},
    {'/', Ctrl, wxSTC_CMD_SELECTALL},
};

#ifdef __WXGTK__
// The toolkit hands the input method key presses only. GTK's Unicode entry
// (Ctrl+Shift+U, let go, the code, Space) waits for Ctrl and Shift to be let
// go: without their release it takes the code for typing and gives up.
gboolean PassReleaseToInputMethod(GtkWidget*, GdkEventKey* event, gpointer editor)
{
    // Made by the toolkit once the window is shown, not with it.
    if (GtkIMContext* context = static_cast<wxWindow*>(editor)->m_imContext)
        gtk_im_context_filter_keypress(context, event);
    return FALSE;
}
#endif

wxColour SystemColour(wxSystemColour which)
{
    return wxSystemSettings::GetColour(which);
}
} // namespace

wxDEFINE_EVENT(ARVELO_EVT_NOTE_SHOWN, wxCommandEvent);

wxBEGIN_EVENT_TABLE(ArveloTextCtrl, wxStyledTextCtrl)
    EVT_STC_CHANGE(ArveloTextCtrl::Id, ArveloTextCtrl::OnChange)
    EVT_STC_UPDATEUI(ArveloTextCtrl::Id, ArveloTextCtrl::OnUpdateUI)
    EVT_SIZE(ArveloTextCtrl::OnSize)
    EVT_SYS_COLOUR_CHANGED(ArveloTextCtrl::OnSystemColoursChanged)
    EVT_CHAR(ArveloTextCtrl::OnChar)
    EVT_CONTEXT_MENU(ArveloTextCtrl::OnContextMenu)
    EVT_MENU(wxID_CUT, ArveloTextCtrl::OnEditCommand)
    EVT_MENU(wxID_COPY, ArveloTextCtrl::OnEditCommand)
    EVT_MENU(wxID_PASTE, ArveloTextCtrl::OnEditCommand)
    EVT_MENU(wxID_DELETE, ArveloTextCtrl::OnEditCommand)
    EVT_MENU(wxID_SELECTALL, ArveloTextCtrl::OnEditCommand)
wxEND_EVENT_TABLE()

ArveloTextCtrl::ArveloTextCtrl(wxWindow* parent)
    : wxStyledTextCtrl(parent, Id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS),
      m_markdown(false), m_plainLexer(GetLexer()), m_markedDirty(false), m_lastTyped(0)
{
    const wxFont font = DesktopFont();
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
    IndicatorSetStyle(LinkIndicator, wxSTC_INDIC_TEXTFORE);
    IndicatorSetStyle(LinkUnderlineIndicator, wxSTC_INDIC_PLAIN);
    // Undo and redo among them belong to the document's one history, which
    // takes back typing through this component's own: none of its undo keys
    // may reach it.
    CmdKeyClearAll();
    for (const EditorKey& key : EditorKeys)
        CmdKeyAssign(key.key, key.modifiers, key.command);
    // Its context menu's Undo would go round the history too: ours sends
    // Undo and Redo on to the window.
    UsePopUp(wxSTC_POPUP_NEVER);
#ifdef __WXGTK__
    g_signal_connect(GetConnectWidget(), "key-release-event", G_CALLBACK(PassReleaseToInputMethod),
                     static_cast<wxWindow*>(this));
#endif
    // The empty editor starts with nothing to undo.
    EmptyUndoBuffer();
}

ArveloTextCtrl::~ArveloTextCtrl() = default;

wxFont ArveloTextCtrl::DesktopFont()
{
    return wxFont(wxFontInfo(10).Family(wxFONTFAMILY_MODERN));
}

void ArveloTextCtrl::SetTextFont(const wxFont& font)
{
    SetFont(font);
    StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    // Every style takes the default's font again, with the desktop's colours.
    FollowSystemColours();
}

void ArveloTextCtrl::SetMarkdownColours(bool coloured)
{
    if (coloured == m_markdown)
        return;
    m_markdown = coloured;
    if (!coloured)
    {
        SetLexer(m_plainLexer);
        // The styles the lexer set stay in the text until cleared.
        ClearDocumentStyle();
    }
    FollowSystemColours();
    Refresh();
}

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
    m_shown = note;
}

void ArveloTextCtrl::Rebase(const NoteText& note)
{
    m_shown = note;
    EmptyUndoBuffer();
    DiscardEdits();
}

std::string ArveloTextCtrl::GetUtf8() const
{
    return std::string(GetCharacterPointer(), static_cast<std::size_t>(GetLength()));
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
    const wxScopedCharBuffer utf8 = value.utf8_str();
    ShowUtf8(utf8.data());
    m_shown = NoteText(std::string_view(utf8.data(), utf8.length()));
    if (flags & SetValue_SendEvent)
        SendTextUpdatedEvent();
}

void ArveloTextCtrl::ShowUtf8(const char* text)
{
    if (m_replaceHook)
        m_replaceHook();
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
    MarkVisibleLinks();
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
    // The theme's own link colour, light on a dark theme.
    const wxColour link = SystemColour(wxSYS_COLOUR_HOTLIGHT);
    IndicatorSetForeground(LinkIndicator, link);
    IndicatorSetForeground(LinkUnderlineIndicator, link);
    if (m_markdown)
        MarkdownStyle::FromSystem().Apply(this);
}

void ArveloTextCtrl::MarkVisibleLinks()
{
    const int length = GetLength();
    if (length <= 0)
        return;
    const wxSize size = GetClientSize();
    // A line may be a whole note long: the text on screen is found by place.
    int start = std::max(0, PositionFromPoint(wxPoint(0, 0)) - LinkReach);
    int end = std::min(length, PositionFromPoint(wxPoint(size.x, size.y)) + LinkReach);
    // An address running over either edge is marked whole.
    while (start > 0 && static_cast<unsigned char>(GetCharAt(start - 1)) > ' ')
        --start;
    while (end<length&& static_cast<unsigned char>(GetCharAt(end))> ' ')
        ++end;
    // Read in place, without gathering the whole note into one block at
    // each keystroke as the text's own pointer would.
    const std::string_view shown(GetRangePointer(start, end - start),
                                 static_cast<std::size_t>(end - start));
    const std::vector<TextLinks::Range> links = TextLinks::Find(shown);
    for (int indicator : {LinkIndicator, LinkUnderlineIndicator})
    {
        // Marks set anew are a change the component tells of and redraws,
        // which brings the next marking round: only what differs is set.
        if (MarksBetween(indicator, start, end) == links)
            continue;
        SetIndicatorCurrent(indicator);
        IndicatorClearRange(start, end - start);
        for (const auto& [from, to] : links)
            IndicatorFillRange(start + static_cast<int>(from), static_cast<int>(to - from));
    }
}

std::vector<std::pair<std::size_t, std::size_t>> ArveloTextCtrl::MarksBetween(int indicator,
                                                                              int start, int end)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (int at = start; at < end;)
    {
        const int runEnd = std::min(end, std::max(at + 1, IndicatorEnd(indicator, at)));
        if (IndicatorValueAt(indicator, at) != 0)
            runs.emplace_back(at - start, runEnd - start);
        at = runEnd;
    }
    return runs;
}

void ArveloTextCtrl::OnChange(wxStyledTextEvent& event)
{
    event.Skip();
    SendTextUpdatedEventIfAllowed();
}

void ArveloTextCtrl::OnUpdateUI(wxStyledTextEvent& event)
{
    event.Skip();
    if (event.GetUpdated() & (wxSTC_UPDATE_CONTENT | wxSTC_UPDATE_V_SCROLL))
        MarkVisibleLinks();
}

void ArveloTextCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Once the component has laid out the text anew.
    CallAfter([this] { MarkVisibleLinks(); });
}

void ArveloTextCtrl::OnChar(wxKeyEvent& event)
{
    event.Skip();
    const wxChar typed = event.GetUnicodeKey();
    if (typed == WXK_NONE || event.HasAnyModifiers())
        return;
    const auto now = std::chrono::steady_clock::now();
    // The component joins all plain typing into one step: a new word or a
    // pause starts one of its own. Not while there is typing to redo: the
    // key's own text drops that anyway, and a key that types nothing must
    // not.
    if ((StartsStep(m_lastTyped, typed) || now - m_lastTypedAt > TypingPause) && !CanRedo())
    {
        BeginUndoAction();
        EndUndoAction();
    }
    m_lastTyped = typed;
    m_lastTypedAt = now;
}

std::unique_ptr<wxMenu> ArveloTextCtrl::NewContextMenu()
{
    auto menu = std::make_unique<wxMenu>();
    const bool selected = GetSelectionStart() != GetSelectionEnd();
    const bool editable = IsEnabled() && IsEditable();
    // Undo and Redo are the window's, through the document's history: it
    // says whether they can act.
    // Each with its key, as GTK's stock items show theirs.
    for (const auto& [id, label] : {std::pair<int, const char*>(wxID_UNDO, "&Undo\tCtrl+Z"),
                                    std::pair<int, const char*>(wxID_REDO, "&Redo\tCtrl+Shift+Z")})
    {
        wxUpdateUIEvent update(id);
        update.SetEventObject(this);
        ProcessWindowEvent(update);
        menu->Append(id, label)->Enable(update.GetSetEnabled() && update.GetEnabled());
    }
    menu->AppendSeparator();
    menu->Append(wxID_CUT, "Cu&t\tCtrl+X")->Enable(editable && selected);
    menu->Append(wxID_COPY, "&Copy\tCtrl+C")->Enable(selected);
    menu->Append(wxID_PASTE, "&Paste\tCtrl+V")->Enable(editable && CanPaste());
    menu->Append(wxID_DELETE, "&Delete\tDelete")->Enable(editable && selected);
    menu->AppendSeparator();
    menu->Append(wxID_SELECTALL, "Select &all\tCtrl+A")->Enable(GetLength() > 0);
    return menu;
}

void ArveloTextCtrl::OnContextMenu(wxContextMenuEvent& WXUNUSED(event))
{
    const std::unique_ptr<wxMenu> menu = NewContextMenu();
    PopupMenu(menu.get());
}

void ArveloTextCtrl::OnEditCommand(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case wxID_CUT:
        Cut();
        break;
    case wxID_COPY:
        Copy();
        break;
    case wxID_PASTE:
        Paste();
        break;
    case wxID_DELETE:
        ReplaceSelection(wxString());
        break;
    default:
        SelectAll();
    }
}

void ArveloTextCtrl::OnSystemColoursChanged(wxSysColourChangedEvent& event)
{
    event.Skip();
    FollowSystemColours();
}
