/*
 * Opens the find bar and carries out its searches and replacements. The searching handlers build a
 * new matcher from the bar each time, stop when Usable refuses it, run an ArveloDocumentSearch
 * over the tree and the editor, and put the outcome in the bar as a message. Replacing one match
 * ends by calling OnFindAgain to move on. Replacing everywhere counts first, asks, then replaces
 * and hands the core a single record of the change.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/document_search.h"
#include "storage/utf8.h"
#include "history/nodes_changed.h"
#include "workspace/find_bar.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
using Direction = ArveloDocumentSearch::Direction;

// A selection longer than this is no word to look for.
constexpr long LongestOfferedSelection = 200;

/// 1234567 as "1,234,567", as the question about replacing shows counts.
wxString Grouped(std::size_t count)
{
    const std::string digits = std::to_string(count);
    wxString grouped;
    for (std::size_t at = 0; at < digits.size(); ++at)
    {
        // A comma goes in where the digits left are a multiple of three: for 1234567 before index
        // 1 (6 left) and index 4 (3 left). Without at > 0, "123" would become ",123".
        if (at > 0 && (digits.size() - at) % 3 == 0)
            grouped += ',';
        grouped += digits[at];
    }
    return grouped;
}

wxString Counted(std::size_t count, const char* one, const char* many)
{
    // Only 1 takes the singular; 0 gives "0 matches".
    return Grouped(count) + " " + (count == 1 ? one : many);
}

/// Where the change lies: "3 notes", "2 labels", "3 notes and 2 labels".
wxString Places(const ArveloDocumentSearch::Count& count)
{
    // Stays empty when both counts are zero.
    wxString places;
    if (count.notes > 0)
        places = Counted(count.notes, "note", "notes");
    if (count.notes > 0 && count.labels > 0)
        places += " and ";
    if (count.labels > 0)
        places += Counted(count.labels, "label", "labels");
    return places;
}

/// "Match 2 of 5 in this note", for the match the editor has selected.
wxString Position(const std::vector<TextMatcher::Match>& matches, const ArveloTextCtrl& editor)
{
    // Matches are compared by their start alone, so they must come from the text as it now stands
    // in the editor. When the selection starts at none of them, the total is shown instead.
    const auto start = static_cast<std::size_t>(editor.GetSelectionStart());
    const auto at = std::find_if(matches.begin(), matches.end(),
                                 [start](const TextMatcher::Match& m) { return m.begin == start; });
    if (at == matches.end())
        return Counted(matches.size(), "match", "matches") + " in this note";
    return "Match " + Grouped(static_cast<std::size_t>(at - matches.begin()) + 1) + " of " +
           Grouped(matches.size()) + " in this note";
}

/// The bar's matcher when its pattern can be used; else the bar says why.
bool Usable(ArveloFindBar* bar, const TextMatcher& matcher)
{
    // There are two ways to be refused. A bad pattern leaves its error in the bar; a matcher that
    // has no error but cannot match leaves the bar's message alone, and the caller decides what to
    // show.
    if (!matcher.Error().empty())
    {
        bar->SetMessage("Bad pattern: " + wxString::FromUTF8(matcher.Error()));
        return false;
    }
    return matcher.CanMatch();
}

// Called only once Usable has accepted a pattern.
void AllowFindAgain(ArveloMenu* menu)
{
    menu->Enable(ArveloMainFrame::ID_FIND_NEXT, true);
    menu->Enable(ArveloMainFrame::ID_FIND_PREVIOUS, true);
}

/// Opens the bar on what is selected in the note, when that is a few words.
void OpenBar(ArveloFindBar* bar, ArveloTextCtrl* editor, bool withReplace)
{
    const wxString selected = editor->GetSelectedText();
    if (!selected.empty() && selected.length() <= LongestOfferedSelection &&
        !selected.Contains("\n"))
        bar->SetFindText(selected);
    bar->Open(withReplace);
    // The text may also be left from an earlier search, so the marks are made even when the
    // selection offered nothing.
    if (!bar->GetFindText().empty())
        bar->MarkMatches();
}

std::string ReplacementOf(const ArveloFindBar* bar)
{
    return ToUtf8(bar->GetReplaceText());
}
} // namespace

void ArveloMainFrame::OnFind(wxCommandEvent& WXUNUSED(event))
{
    OpenBar(m_findBar, m_editor, false);
}

void ArveloMainFrame::OnReplace(wxCommandEvent& WXUNUSED(event))
{
    OpenBar(m_findBar, m_editor, true);
}

void ArveloMainFrame::OnFindAsTyped(wxCommandEvent& WXUNUSED(event))
{
    const TextMatcher matcher = m_findBar->MakeMatcher();
    if (!Usable(m_findBar, matcher))
    {
        // Otherwise the marks of the previous pattern would stay. The message is emptied only when
        // there is no error, as Usable has just written the error there.
        m_editor->ClearMatchMarks();
        if (matcher.Error().empty())
            m_findBar->SetMessage(wxEmptyString);
        return;
    }
    AllowFindAgain(m_menu);
    // The list is kept for Position, which looks up the match that the search below selects.
    const std::vector<TextMatcher::Match> matches = m_findBar->MarkMatches();
    const ArveloDocumentSearch::Outcome outcome =
        ArveloDocumentSearch(m_tree, m_editor).FindFromSelection(matcher);
    if (!outcome.found)
        m_findBar->SetMessage("Not in this note");
    else
        m_findBar->SetMessage(Position(matches, *m_editor) +
                              (outcome.wrapped ? ", from its top" : ""));
}

void ArveloMainFrame::OnFindAgain(wxCommandEvent& event)
{
    const TextMatcher matcher = m_findBar->MakeMatcher();
    if (!Usable(m_findBar, matcher))
    {
        // Nothing to find again: the bar asks for it, or says what is wrong.
        m_findBar->Open(m_findBar->IsReplacing());
        return;
    }
    AllowFindAgain(m_menu);
    // Any id but ID_FIND_NEXT searches backward, so a caller that makes its own event must set the
    // id.
    const Direction direction =
        event.GetId() == ID_FIND_NEXT ? Direction::Forward : Direction::Backward;
    const ArveloDocumentSearch::Outcome outcome =
        ArveloDocumentSearch(m_tree, m_editor).FindAgain(matcher, direction);
    // Goes to both the bar and the status bar. With the bar hidden, an ordinary hit leaves it
    // empty: nothing is marked and the status text is cleared.
    wxString message;
    if (!outcome.found)
        message = "Not found in any note";
    else if (outcome.wrapped)
        message = direction == Direction::Forward
                      ? "Passed the end of the document, went on from the top"
                      : "Passed the start of the document, went on from the bottom";
    else
        message = m_findBar->IsShown() ? Position(m_findBar->MarkMatches(), *m_editor) : "";
    m_findBar->SetMessage(message);
    SetStatusText(message, 0);
}

void ArveloMainFrame::OnReplaceOne(wxCommandEvent& WXUNUSED(event))
{
    const TextMatcher matcher = m_findBar->MakeMatcher();
    if (!Usable(m_findBar, matcher))
        return;
    // A selection that is no match is first moved onto one, to be seen.
    ArveloDocumentSearch(m_tree, m_editor).ReplaceSelection(matcher, ReplacementOf(m_findBar));
    // Runs at once, not through the event queue, and reads the pattern from the bar again. Its
    // message is the one the user sees after a replacement.
    wxCommandEvent next(wxEVT_MENU, ID_FIND_NEXT);
    OnFindAgain(next);
}

void ArveloMainFrame::OnReplaceInNote(wxCommandEvent& WXUNUSED(event))
{
    const TextMatcher matcher = m_findBar->MakeMatcher();
    if (!Usable(m_findBar, matcher))
        return;
    const std::size_t count =
        ArveloDocumentSearch(m_tree, m_editor).ReplaceInEditor(matcher, ReplacementOf(m_findBar));
    // The replacements may have moved or removed matches, so the marks are made afresh.
    m_findBar->MarkMatches();
    m_findBar->SetMessage(count == 0
                              ? wxString("Not in this note")
                              : "Replaced " + Counted(count, "match", "matches") + " in this note");
}

void ArveloMainFrame::OnReplaceEverywhere(wxCommandEvent& WXUNUSED(event))
{
    const TextMatcher matcher = m_findBar->MakeMatcher();
    if (!Usable(m_findBar, matcher))
        return;
    const bool labels = m_findBar->IsAlsoInLabels();
    ArveloDocumentSearch search(m_tree, m_editor);
    // Declared outside the block because the question needs it. The block ends the busy cursor
    // before the dialog opens.
    ArveloDocumentSearch::Count count;
    {
        wxBusyCursor busy;
        count = search.CountEverywhere(matcher, ReplacementOf(m_findBar), labels);
    }
    if (count.matches == 0)
    {
        m_findBar->SetMessage(labels ? "Not found in any note or label" : "Not found in any note");
        return;
    }
    // No is the default button, and up to here nothing has been changed.
    wxMessageDialog question(this,
                             "Replace " + Counted(count.matches, "match", "matches") + " in " +
                                 Places(count) + "?",
                             "Replace", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (question.ShowModal() != wxID_YES)
        return;
    // ReplaceEverywhere fills this record by reference. Ownership goes to the core only
    // afterwards, so it must not be used below DocumentChanged.
    auto replaced = std::make_unique<ArveloNodesChanged>(m_tree, "Replace all");
    {
        wxBusyCursor busy;
        // Overwrites the first count, so the closing message tells what was replaced and not what
        // was foreseen.
        count = search.ReplaceEverywhere(matcher, ReplacementOf(m_findBar), labels, *replaced);
    }
    m_core->DocumentChanged(ArveloChange::Tree, std::move(replaced));
    const wxString message =
        "Replaced " + Counted(count.matches, "match", "matches") + " in " + Places(count);
    m_findBar->MarkMatches();
    m_findBar->SetMessage(message);
    SetStatusText("<Replace> " + message, 0);
}
