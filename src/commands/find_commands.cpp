/*
 * Runs the find bar: searching as the user types, finding again across notes, and replacing one
 * match, those in a note or those in the whole document. Each handler builds a matcher from the
 * bar, gives up if Usable refuses it, lets ArveloDocumentSearch or ArveloReplaceEverywhere do the
 * work, and puts the outcome on the bar. Replacing everywhere first counts on a worker thread,
 * then asks, and only then changes the document as one history step.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/document_search.h"
#include "core/replace_everywhere.h"
#include "history/nodes_changed.h"
#include "storage/utf8.h"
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
        // A comma goes in wherever the digits left are a multiple of three: in 1234567 that is
        // before the 2, with six left, and before the 5, with three left. The test on `at` keeps
        // 123 from becoming ",123".
        if (at > 0 && (digits.size() - at) % 3 == 0)
            grouped += ',';
        grouped += digits[at];
    }
    return grouped;
}

wxString Counted(std::size_t count, const char* one, const char* many)
{
    return Grouped(count) + " " + (count == 1 ? one : many);
}

/// Where the change lies: "3 notes", "2 labels", "3 notes and 2 labels".
wxString Places(const ArveloReplaceEverywhere::Count& count)
{
    // Empty when both counts are zero; the caller has returned by then if there were no matches.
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
    // Matches are known by where they begin, so this must be called after the search has moved the
    // selection. If the selection begins at no match, only the number of matches is told.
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
    // A matcher can also have no error and still be unable to match. That gives false with no
    // message, and the callers decide what the bar shows.
    if (!matcher.Error().empty())
    {
        bar->SetMessage("Bad pattern: " + wxString::FromUTF8(matcher.Error()));
        return false;
    }
    return matcher.CanMatch();
}

void AllowFindAgain(ArveloMenu* menu)
{
    menu->Enable(ArveloMainFrame::ID_FIND_NEXT, true);
    menu->Enable(ArveloMainFrame::ID_FIND_PREVIOUS, true);
}

/// Opens the bar on what is selected in the note, when that is a few words.
void OpenBar(ArveloFindBar* bar, ArveloTextCtrl* editor, bool withReplace)
{
    const wxString selected = editor->GetSelectedText();
    // A selection that is too long or spans lines is not offered, and the bar keeps the text it
    // had.
    if (!selected.empty() && selected.length() <= LongestOfferedSelection &&
        !selected.Contains("\n"))
        bar->SetFindText(selected);
    bar->Open(withReplace);
    if (!bar->GetFindText().empty())
        bar->MarkMatches();
}

std::string ReplacementOf(const ArveloFindBar* bar)
{
    return ToUtf8(bar->GetReplaceText());
}

/// The labels from the top of the tree down to the node.
wxString PathOf(const ArveloTreeCtrl& tree, const wxTreeItemId& node)
{
    wxString path;
    // Climbs from the node to the top and puts each parent in front, so c below b below a gives "a
    // / b / c".
    for (wxTreeItemId at = node; tree.IsNode(at); at = tree.GetItemParent(at))
        path = path.empty() ? tree.GetItemText(at) : tree.GetItemText(at) + " / " + path;
    return path;
}

/// What to add to the bar's message when notes were passed over.
wxString Unsearched(const ArveloTreeCtrl& tree, const ArveloDocumentSearch::Outcome& outcome)
{
    if (outcome.unsearched == 0)
        return wxEmptyString;
    const wxString first = "\"" + PathOf(tree, outcome.firstUnsearched) + "\"";
    if (outcome.unsearched == 1)
        return "; the pattern is too complex to search " + first;
    return "; the pattern is too complex to search " +
           Counted(outcome.unsearched, "note", "notes") + ", the first " + first;
}

/// The toolkit's progress window, its button named for what it does: it
/// stops the work, and keeps nothing of it.
class StopProgress : public wxGenericProgressDialog
{
public:
    StopProgress(const wxString& title, const wxString& message, int range, wxWindow* parent)
    {
        // Create shows the window, and a base class constructor would not reach the Show below, as
        // virtual calls made there stay in the base. Called from this body, it does.
        Create(title, message, range, parent, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
    }

    // Named before it is first shown, not while it is seen.
    bool Show(bool show = true) override
    {
        if (wxWindow* stop = FindWindow(wxID_CANCEL); show && stop)
            stop->SetLabel("S&top");
        return wxGenericProgressDialog::Show(show);
    }
};

/// Works the replacement out on a thread of its own while a progress bar
/// with Stop keeps the window drawn and answering.
void WorkOut(wxWindow* parent, ArveloReplaceEverywhere& job)
{
    // The lock guards only `finished`. The job itself is shared: the worker runs it while this
    // thread reads its progress and may ask it to stop.
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    std::thread worker([&] {
        job.Run();
        const std::lock_guard<std::mutex> hold(lock);
        finished = true;
        ended.notify_one();
    });
    constexpr int Range = 1000;
    StopProgress progress("Replace", "Looking for matches in every note...", Range, parent);
    std::unique_lock<std::mutex> hold(lock);
    // Wakes every 40 ms to redraw, or at once when the worker ends. Testing `finished` also covers
    // a worker that ended before the wait began.
    while (!ended.wait_for(hold, std::chrono::milliseconds(40), [&] { return finished; }))
    {
        // Update handles window events and can take a while; with the lock still held, the worker
        // could not report its end.
        hold.unlock();
        // At least 1, as the total is divided by below and may be zero.
        const std::size_t total = std::max<std::size_t>(job.Total(), 1);
        // Scaled to 999 and not 1000: at its maximum the dialog would wait for the user to close
        // it. 50 of 200 gives 249. Stop only asks, and the loop goes on until the worker has
        // ended.
        if (!progress.Update(static_cast<int>(job.Done() * (Range - 1) / total)))
            job.Stop();
        hold.lock();
    }
    hold.unlock();
    // Needed before the locals the worker uses go out of scope; destroying a thread that was not
    // joined also ends the program.
    worker.join();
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
        m_editor->ClearMatchMarks();
        // With an error, Usable has already written the message, which must stay. Without one,
        // what an earlier search said is wiped.
        if (matcher.Error().empty())
            m_findBar->SetMessage(wxEmptyString);
        return;
    }
    AllowFindAgain(m_menu);
    // These cover the note shown. The search below then selects one of them, and Position finds
    // its number in this list.
    const std::vector<TextMatcher::Match> matches = m_findBar->MarkMatches();
    const ArveloDocumentSearch::Outcome outcome =
        ArveloDocumentSearch(m_tree, m_editor).FindFromSelection(matcher);
    if (outcome.unsearched > 0 && !outcome.found)
        m_findBar->SetMessage("The pattern is too complex to search this note");
    else if (!outcome.found)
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
    // Any id but ID_FIND_NEXT searches backward, so an event made by hand must carry that id to go
    // forward.
    const Direction direction =
        event.GetId() == ID_FIND_NEXT ? Direction::Forward : Direction::Backward;
    const ArveloDocumentSearch::Outcome outcome =
        ArveloDocumentSearch(m_tree, m_editor).FindAgain(matcher, direction);
    // The match may lie in another note than before, so matches are marked afresh for its
    // position, and only while the bar is shown. A search that wrapped tells of that instead of
    // the position.
    wxString message;
    if (!outcome.found)
        message = "Not found in any note" + Unsearched(*m_tree, outcome);
    else if (outcome.wrapped)
        message = direction == Direction::Forward
                      ? "Passed the end of the document, went on from the top"
                      : "Passed the start of the document, went on from the bottom";
    else
        message = m_findBar->IsShown() ? Position(m_findBar->MarkMatches(), *m_editor) : "";
    // The message for no match already ends with this, so it is added only after a hit.
    if (outcome.found)
        message += Unsearched(*m_tree, outcome);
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
    // Goes on to the next match as if the menu had been used, which also writes the message on the
    // bar.
    wxCommandEvent next(wxEVT_MENU, ID_FIND_NEXT);
    OnFindAgain(next);
}

void ArveloMainFrame::OnReplaceInNote(wxCommandEvent& WXUNUSED(event))
{
    const TextMatcher matcher = m_findBar->MakeMatcher();
    if (!Usable(m_findBar, matcher))
        return;
    // No value means that the search was given up and nothing replaced; zero means that it
    // finished without a match.
    const std::optional<std::size_t> count =
        ArveloDocumentSearch(m_tree, m_editor).ReplaceInEditor(matcher, ReplacementOf(m_findBar));
    m_findBar->MarkMatches();
    if (!count)
        m_findBar->SetMessage("Replaced nothing: the pattern is too complex to search this note");
    else
        m_findBar->SetMessage(*count == 0 ? wxString("Not in this note")
                                          : "Replaced " + Counted(*count, "match", "matches") +
                                                " in this note");
}

void ArveloMainFrame::OnReplaceEverywhere(wxCommandEvent& WXUNUSED(event))
{
    TextMatcher matcher = m_findBar->MakeMatcher();
    if (!Usable(m_findBar, matcher))
        return;
    const bool labels = m_findBar->IsAlsoInLabels();
    // The matcher is moved into the job and must not be used below this line.
    ArveloReplaceEverywhere job(m_tree, m_editor, std::move(matcher), ReplacementOf(m_findBar),
                                labels);
    // Only works the changes out; the document stays untouched until Apply, so stopping here or
    // answering No leaves nothing to take back.
    WorkOut(this, job);
    const ArveloReplaceEverywhere::Count& count = job.GetCount();
    wxString message;
    // How the run ended is looked at before the count, since the count of a run cut short says
    // nothing about the document. An empty message afterwards means there is something to replace.
    if (job.GetEnding() == ArveloReplaceEverywhere::Ending::Stopped)
        message = "Stopped: nothing replaced";
    else if (job.GetEnding() == ArveloReplaceEverywhere::Ending::LimitReached)
        message = "Replaced nothing: the pattern is too complex to search \"" +
                  job.GetUnsearchedPath() + "\"";
    else if (count.matches == 0)
        message = labels ? "Not found in any note or label" : "Not found in any note";
    if (!message.empty())
    {
        m_findBar->SetMessage(message);
        SetStatusText("<Replace> " + message, 0);
        return;
    }
    wxMessageDialog question(this,
                             "Replace " + Counted(count.matches, "match", "matches") + " in " +
                                 Places(count) + "?",
                             "Replace", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (question.ShowModal() != wxID_YES)
        return;
    // Made before the change and handed to Apply, then given to the core, so that all the
    // replacements are undone as one step.
    auto replaced = std::make_unique<ArveloNodesChanged>(m_tree, "Replace all");
    job.Apply(*replaced);
    m_core->DocumentChanged(ArveloChange::Tree, std::move(replaced));
    message = "Replaced " + Counted(count.matches, "match", "matches") + " in " + Places(count);
    // Replacing has moved or removed the matches in the note shown, so the old marks no longer
    // fit.
    m_findBar->MarkMatches();
    m_findBar->SetMessage(message);
    SetStatusText("<Replace> " + message, 0);
}
