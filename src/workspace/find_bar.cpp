#include "workspace/find_bar.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

#include "storage/utf8.h"
#include "workspace/text_ctrl.h"

namespace
{
constexpr int Gap = 4;
// The fields give way first when the pane is narrow, down to a few words,
// and stop growing where a longer field would only push the buttons away.
constexpr int MinFieldWidth = 90;
constexpr int MaxFieldWidth = 360;
// Next to the stretch that keeps the close button at the right edge: the
// fields take nearly all the room there is, until their widest.
constexpr int FieldShare = 1000;
// Below this the message goes to a line of its own rather than shrink to dots.
constexpr int MinMessageWidth = 120;

bool IsEnter(int key)
{
    return key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
}
} // namespace

wxBEGIN_EVENT_TABLE(ArveloFindBar, wxPanel)
    EVT_CHAR_HOOK(ArveloFindBar::OnCharHook)
    EVT_BUTTON(wxID_ANY, ArveloFindBar::OnButton)
    EVT_CHECKBOX(wxID_ANY, ArveloFindBar::OnOptionChanged)
wxEND_EVENT_TABLE()

ArveloFindBar::ArveloFindBar(wxWindow* parent, ArveloTextCtrl* editor)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "findBar"),
      m_editor(editor), m_find(nullptr), m_matchCase(nullptr), m_wholeWord(nullptr),
      m_regex(nullptr), m_message(nullptr), m_replace(nullptr), m_alsoInLabels(nullptr),
      m_replaceRow(nullptr), m_replaceAllRow(nullptr), m_markingPending(false)
{
    // Rows of their own, flat in one sizer: a wrapping row learns its width,
    // and so its height, only from the sizer that holds it.
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(BuildFindRow(), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, Gap);
    rows->Add(BuildOptionsRow(), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, Gap);
    m_replaceRow = BuildReplaceRow();
    rows->Add(m_replaceRow, 0, wxEXPAND | wxLEFT | wxRIGHT, Gap);
    m_replaceAllRow = BuildReplaceAllRow();
    rows->Add(m_replaceAllRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, Gap);
    SetSizer(rows);
    // Its controls get their natural sizes now: sized only when first shown,
    // GTK would lay them out at nothing and complain of each.
    Fit();
    m_find->Bind(wxEVT_TEXT, &ArveloFindBar::OnFindTextChanged, this);
    m_editor->Bind(ARVELO_EVT_NOTE_SHOWN, &ArveloFindBar::OnNoteShown, this);
    m_editor->Bind(wxEVT_TEXT, &ArveloFindBar::OnNoteEdited, this);

    auto* pane = new wxBoxSizer(wxVERTICAL);
    pane->Add(editor, 1, wxEXPAND);
    pane->Add(this, 0, wxEXPAND);
    parent->SetSizer(pane);
    parent->Bind(wxEVT_SIZE, &ArveloFindBar::OnPaneSize, this);
    Hide();
}

ArveloFindBar::~ArveloFindBar() = default;

wxTextCtrl* ArveloFindBar::NewField(const char* name, const char* hint)
{
    auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, name);
    // Named inside, as GTK's own search fields are: a label beside it would
    // take the room the text needs in a narrow pane.
    field->SetHint(hint);
    field->SetToolTip(hint);
    field->SetMinSize(wxSize(MinFieldWidth, -1));
    field->SetMaxSize(wxSize(MaxFieldWidth, -1));
    return field;
}

wxButton* ArveloFindBar::NewButton(int id, const char* label)
{
    return new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
}

wxSizer* ArveloFindBar::BuildFindRow()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_find = NewField("findText", "Find");
    row->Add(m_find, FieldShare, wxALIGN_CENTER_VERTICAL | wxRIGHT, Gap);
    row->Add(NewButton(ID_FIND_PREVIOUS, "Pre&vious"), 0, wxALIGN_CENTER_VERTICAL);
    row->Add(NewButton(ID_FIND_NEXT, "&Next"), 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    auto* close = new wxButton(this, wxID_CLOSE, wxString::FromUTF8("\xC3\x97"), wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
    close->SetToolTip("Close (Escape)");
    row->Add(close, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, Gap);
    return row;
}

wxSizer* ArveloFindBar::BuildOptionsRow()
{
    // Wraps onto more lines rather than run past a narrow pane's edge.
    auto* row = new wxWrapSizer(wxHORIZONTAL);
    m_matchCase = new wxCheckBox(this, wxID_ANY, "Match &case");
    m_wholeWord = new wxCheckBox(this, wxID_ANY, "&Whole word");
    m_regex = new wxCheckBox(this, wxID_ANY, "Regular e&xpression");
    for (wxCheckBox* option : {m_matchCase, m_wholeWord, m_regex})
        row->Add(option, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxRIGHT, Gap);
    m_message = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxSize(MinMessageWidth, -1),
                                 wxST_ELLIPSIZE_END | wxST_NO_AUTORESIZE, "findMessage");
    m_message->SetMinSize(wxSize(MinMessageWidth, -1));
    row->Add(m_message, 1, wxALIGN_CENTER_VERTICAL | wxTOP, Gap);
    return row;
}

wxSizer* ArveloFindBar::BuildReplaceRow()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_replace = NewField("replaceText", "Replace with");
    row->Add(m_replace, FieldShare, wxALIGN_CENTER_VERTICAL | wxRIGHT, Gap);
    // As wide as the two buttons above it, so that the fields line up.
    const int besideFind = FindWindow(ID_FIND_PREVIOUS)->GetBestSize().GetWidth() +
                           FindWindow(ID_FIND_NEXT)->GetBestSize().GetWidth();
    wxButton* replace = NewButton(ID_REPLACE_ONE, "&Replace");
    replace->SetMinSize(wxSize(std::max(besideFind, replace->GetBestSize().GetWidth()), -1));
    row->Add(replace, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    row->AddSpacer(FindWindow(wxID_CLOSE)->GetBestSize().GetWidth() + Gap);
    return row;
}

wxSizer* ArveloFindBar::BuildReplaceAllRow()
{
    auto* row = new wxWrapSizer(wxHORIZONTAL);
    for (const auto& [id, text] : {std::pair(ID_REPLACE_IN_NOTE, "All in &note"),
                                   std::pair(ID_REPLACE_EVERYWHERE, "All in every n&ote")})
        row->Add(NewButton(id, text), 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxRIGHT, Gap);
    m_alsoInLabels = new wxCheckBox(this, wxID_ANY, "Also in &labels");
    row->Add(m_alsoInLabels, 0, wxALIGN_CENTER_VERTICAL | wxTOP, Gap);
    return row;
}

void ArveloFindBar::Open(bool withReplace)
{
    for (wxSizer* row : {m_replaceRow, m_replaceAllRow})
        GetSizer()->Show(row, withReplace, true);
    Show();
    Relayout();
    m_find->SetFocus();
    m_find->SelectAll();
}

void ArveloFindBar::Close()
{
    if (!IsShown())
        return;
    Hide();
    Relayout();
    m_editor->ClearMatchMarks();
    m_editor->SetFocus();
}

bool ArveloFindBar::IsReplacing() const
{
    return IsShown() && GetSizer()->IsShown(m_replaceRow);
}

void ArveloFindBar::Relayout()
{
    FitRowsToWidth();
    GetSizer()->Layout();
    GetParent()->Layout();
}

void ArveloFindBar::OnPaneSize(wxSizeEvent& event)
{
    // Before the pane lays out its children, which it does on skipping.
    if (IsShown())
        FitRowsToWidth();
    event.Skip();
}

void ArveloFindBar::FitRowsToWidth()
{
    // A wrapping row tells the height it had at the width it was last laid
    // out at: asked before it knows the new width, a row wrapped in a narrow
    // pane would keep the bar that tall in a wide one. Laid out once at the
    // pane's width, each row knows its height for it.
    const int width = GetParent()->GetClientSize().x;
    if (width <= 0)
        return;
    GetSizer()->SetDimension(wxPoint(0, 0), wxSize(width, std::max(GetSize().y, 1)));
    SetMinSize(wxSize(-1, GetSizer()->CalcMin().y));
}

wxString ArveloFindBar::GetFindText() const
{
    return m_find->GetValue();
}

void ArveloFindBar::SetFindText(const wxString& text)
{
    // Quietly: the caller searches once it has set the rest.
    m_find->ChangeValue(text);
}

bool ArveloFindBar::IsMatchCase() const
{
    return m_matchCase->GetValue();
}

bool ArveloFindBar::IsWholeWord() const
{
    return m_wholeWord->GetValue();
}

bool ArveloFindBar::IsRegularExpression() const
{
    return m_regex->GetValue();
}

wxString ArveloFindBar::GetReplaceText() const
{
    return m_replace->GetValue();
}

void ArveloFindBar::SetReplaceText(const wxString& text)
{
    m_replace->ChangeValue(text);
}

bool ArveloFindBar::IsAlsoInLabels() const
{
    return m_alsoInLabels->GetValue();
}

TextMatcher ArveloFindBar::MakeMatcher() const
{
    TextMatcher::Options options;
    options.matchCase = IsMatchCase();
    options.wholeWord = IsWholeWord();
    options.regex = IsRegularExpression();
    return TextMatcher(ToUtf8(GetFindText()), options);
}

std::vector<TextMatcher::Match> ArveloFindBar::MarkMatches()
{
    std::vector<TextMatcher::Match> matches;
    const TextMatcher matcher = MakeMatcher();
    if (matcher.CanMatch())
        // Past the pattern's limits, the matches before them are still marked;
        // the search commands tell of the limits.
        static_cast<void>(
            matcher.ForEach(m_editor->GetTextView(), [&matches](const TextMatcher::Match& match) {
                matches.push_back(match);
                return true;
            }));
    std::vector<std::pair<int, int>> ranges;
    ranges.reserve(matches.size());
    for (const TextMatcher::Match& match : matches)
        ranges.emplace_back(static_cast<int>(match.begin), static_cast<int>(match.end));
    m_editor->MarkMatches(ranges);
    return matches;
}

void ArveloFindBar::SetMessage(const wxString& message)
{
    m_message->SetLabelText(message);
    m_message->SetToolTip(message);
}

wxString ArveloFindBar::GetMessage() const
{
    return m_message->GetLabelText();
}

void ArveloFindBar::SendCommand(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    HandleWindowEvent(command);
}

void ArveloFindBar::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE)
        Close();
    else if (IsEnter(key) && wxWindow::FindFocus() == m_find)
        SendCommand(event.ShiftDown() ? ID_FIND_PREVIOUS : ID_FIND_NEXT);
    else if (IsEnter(key) && wxWindow::FindFocus() == m_replace)
        SendCommand(ID_REPLACE_ONE);
    else
        event.Skip();
}

void ArveloFindBar::OnFindTextChanged(wxCommandEvent& WXUNUSED(event))
{
    SendCommand(ID_FIND_AS_TYPED);
}

void ArveloFindBar::OnOptionChanged(wxCommandEvent& event)
{
    // Labels are only a target of replacing; finding goes on as it was.
    if (event.GetEventObject() != m_alsoInLabels)
        SendCommand(ID_FIND_AS_TYPED);
}

void ArveloFindBar::OnNoteShown(wxCommandEvent& event)
{
    event.Skip();
    if (IsShown())
        MarkMatches();
}

void ArveloFindBar::OnNoteEdited(wxCommandEvent& event)
{
    event.Skip();
    // Once the edit's notices are through: one search of a long note per
    // edit, not one per change it makes.
    if (!IsShown() || m_markingPending)
        return;
    m_markingPending = true;
    CallAfter([this] {
        m_markingPending = false;
        if (IsShown())
            MarkMatches();
    });
}

void ArveloFindBar::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == wxID_CLOSE)
        Close();
    else
        SendCommand(event.GetId());
}
