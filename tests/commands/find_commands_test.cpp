/*
 * Drives the find bar as a user would, with real key presses, menu commands and button clicks, and
 * checks where the selection lands, what is marked, what the bar or the status line says and what
 * is saved. Most tests open a copy of find-tree.xml, set the options and text through Search() and
 * compare the short strings made by Spot(), Marked() and FileOutline(). The order matters: the
 * window must be active and the right control focused before a key is sent, and options must be
 * set before the text, since the text starts the search.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/file_outline.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "support/tree_file_fixture.h"
#include "support/tree_walk.h"
#include "support/visible_text.h"
#include "workspace/find_bar.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// find-tree.xml as it stands: "apple" five times in three notes, in a label,
// and "Café" in a note kept one byte per character.
const std::string Untouched =
    "ARVr:alpha=\"apple pie and apple juice\" {beta=\"no fruit here\", gamma=\"an Apple a "
    "day\"}, delta=\"pineapple; Caf\xC3\xA9 cr\xC3\xA8me APPLE\", apple tree=\"under the tree\", "
    "epsilon=\"nothing at all\"";

// Shown when a search wraps round. The tests compare the whole text, so a change of wording in the
// program must be made here too.
const char* const PassedTheEnd = "Passed the end of the document, went on from the top";
const char* const PassedTheStart = "Passed the start of the document, went on from the bottom";
} // namespace

class FindCommands : public TreeFileTest
{
protected:
    void SetUp() override
    {
        // The base class goes first: the frame must exist before its find bar can be fetched.
        TreeFileTest::SetUp();
        bar = frame->GetFindBar();
    }

    /// Opens a copy of find-tree.xml with "alpha" selected, the caret at its start.
    wxString OpenFixture(const wxString& name)
    {
        const wxString path = OpenCopy("find-tree.xml", name);
        Select(Node("alpha"));
        return path;
    }

    /// Where the user stands: "node:start:selected text".
    std::string Spot() const
    {
        // Positions are the editor's, which count UTF-8 bytes and not characters. In "delta" the
        // last word is the 22nd character from 0, but the two accented letters before it take two
        // bytes each, so it is reported as "delta:24:APPLE".
        const wxTreeItemId selected = tree->GetSelection();
        return Utf8(selected.IsOk() ? tree->GetItemText(selected) : "<none>") + ":" +
               std::to_string(editor->GetSelectionStart()) + ":" + Utf8(editor->GetSelectedText());
    }

    /// The ranges the editor marks as matches, "start-end" each.
    std::string Marked() const
    {
        // Goes from one run to the next, marked or not. In "apple pie and apple juice" with
        // "apple" marked the runs end at 5, 14, 19 and 25, and the marked ones give "0-5, 14-19".
        std::string ranges;
        const int length = editor->GetLength();
        for (int at = 0; at < length;)
        {
            const int end = editor->IndicatorEnd(ArveloTextCtrl::MatchIndicator, at);
            if (editor->IndicatorValueAt(ArveloTextCtrl::MatchIndicator, at))
                ranges +=
                    (ranges.empty() ? "" : ", ") + std::to_string(at) + "-" + std::to_string(end);
            // With no mark in the whole note the editor can give an end that is not beyond `at`;
            // without this the loop would never finish.
            if (end <= at)
                break;
            at = end;
        }
        return ranges;
    }

    /// Sets what to find as the user would, options first.
    void Search(const wxString& text, bool matchCase = false, bool wholeWord = false,
                bool regex = false)
    {
        // SetValue() on a check box sends no event, but on the text field it does, and that event
        // runs the search. The options must therefore be in place before the text.
        bar->GetMatchCaseCtrl()->SetValue(matchCase);
        bar->GetWholeWordCtrl()->SetValue(wholeWord);
        bar->GetRegularExpressionCtrl()->SetValue(regex);
        bar->GetFindCtrl()->SetValue(text);
    }

    // Hands the click straight to the button's handlers, so the whole command, with any dialog it
    // opens, has run by the time this returns. That lets wxTEST_DIALOG wrap the call.
    void Click(int id)
    {
        auto* button = dynamic_cast<wxButton*>(bar->FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    /// The window takes keys only while active.
    void ActivateWindow()
    {
        frame->Raise();
        ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    }

    // Focus may arrive only after some events have been handled, and simulated keys go to whatever
    // holds it, so a key sent too early would land in the wrong control.
    void Focus(wxWindow* window)
    {
        window->SetFocus();
        ASSERT_TRUE(WaitFor([window] { return wxWindow::FindFocus() == window; }));
    }

    /// Presses a key and waits until the selection or the bar's line changes.
    void Press(int key, int modifiers = wxMOD_NONE)
    {
        const std::string spot = Spot();
        // A search that ends where it started still says so again.
        bar->SetMessage(wxEmptyString);
        keyboard.Char(key, modifiers);
        // The result is not checked. If nothing changes within three seconds, Press() returns and
        // the caller's comparison of the spot fails.
        WaitFor([&] { return Spot() != spot || !bar->GetMessage().empty(); }, 3000);
    }

    // Reads the note stored in the tree, not the editor. For the open note the two can differ
    // while typed text is not yet stored.
    wxString NoteOf(const wxString& label) const
    {
        auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(Node(label)));
        return data ? data->GetNote() : wxString("<none>");
    }

    bool FindAgainEnabled() const
    {
        return menu->IsEnabled(ArveloMainFrame::ID_FIND_NEXT) &&
               menu->IsEnabled(ArveloMainFrame::ID_FIND_PREVIOUS);
    }

    ArveloFindBar* bar = nullptr;
    wxUIActionSimulator keyboard;
};

// Typing already selects the first match, so the first Enter goes to the second. Each step must
// find the focus still in the find field, or the next Enter would not search.
TEST_F(FindCommands, CtrlFMarksEveryMatchAsTypedAndEnterGoesThroughThem)
{
    OpenFixture("find-keys.xml");
    EXPECT_FALSE(FindAgainEnabled()) << "nothing has been searched yet";
    ActivateWindow();
    Focus(editor);

    keyboard.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == bar->GetFindCtrl(); }));
    EXPECT_TRUE(bar->IsShown());
    EXPECT_FALSE(bar->IsReplacing());

    keyboard.Text("apple");
    ASSERT_TRUE(WaitFor([this] { return bar->GetFindText() == "apple"; }));
    EXPECT_EQ(Marked(), "0-5, 14-19");
    EXPECT_EQ(Spot(), "alpha:0:apple");
    EXPECT_EQ(bar->GetMessage(), "Match 1 of 2 in this note");
    EXPECT_TRUE(FindAgainEnabled());

    struct Step
    {
        int modifiers;
        const char* spot;
        const char* marked;
    };
    // From alpha:0 Enter goes to 14, then past "beta", which has no match, into "gamma".
    // Shift+Enter takes the same way back. The marks are always those of the note now open.
    const Step steps[] = {
        {wxMOD_NONE, "alpha:14:apple", "0-5, 14-19"},
        // On into the next note with a match, opened to be seen.
        {wxMOD_NONE, "gamma:3:Apple", "3-8"},
        {wxMOD_SHIFT, "alpha:14:apple", "0-5, 14-19"},
        {wxMOD_SHIFT, "alpha:0:apple", "0-5, 14-19"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.spot);
        Press(WXK_RETURN, step.modifiers);
        EXPECT_EQ(Spot(), step.spot);
        EXPECT_EQ(Marked(), step.marked);
        // "gamma" lies below "alpha", so a match there is in view only if its parent has been
        // expanded.
        EXPECT_TRUE(tree->IsVisible(tree->GetSelection()));
        EXPECT_EQ(wxWindow::FindFocus(), bar->GetFindCtrl());
    }

    // Closing the bar clears the marks and returns the focus to the editor, but keeps the
    // selection, so the user can go on typing at the match.
    keyboard.Char(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([this] { return !bar->IsShown(); }));
    EXPECT_EQ(wxWindow::FindFocus(), editor);
    EXPECT_EQ(Spot(), "alpha:0:apple") << "the selection stays on the match";
    EXPECT_EQ(Marked(), "");
    EXPECT_FALSE(core->IsModified());
}

// Each case is walked once forward and once back over the same list of spots, with one press more
// than there are matches, so that both walks pass an end of the document.
TEST_F(FindCommands, F3WalksEveryMatchOfTheDocumentInTreeOrderAndWraps)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool matchCase;
        bool wholeWord;
        bool regex;
        std::vector<std::string> spots;
    };
    const Case cases[] = {
        {"any case",
         "apple",
         false,
         false,
         false,
         {"alpha:0:apple", "alpha:14:apple", "gamma:3:Apple", "delta:4:apple", "delta:24:APPLE"}},
        {"match case",
         "apple",
         true,
         false,
         false,
         {"alpha:0:apple", "alpha:14:apple", "delta:4:apple"}},
        {"whole word",
         "apple",
         false,
         true,
         false,
         {"alpha:0:apple", "alpha:14:apple", "gamma:3:Apple", "delta:24:APPLE"}},
        {"a letter beyond ASCII in a note kept one byte per character",
         "CAF\xC3\x89",
         false,
         false,
         false,
         {"delta:11:Caf\xC3\xA9"}},
        {"a regular expression",
         "\\b[jd]\\w+",
         false,
         false,
         true,
         {"alpha:20:juice", "gamma:11:day"}},
        // Going back meets the same matches as going forward, not shorter
        // ones inside them.
        {"a regular expression, twice on a line, into the last node",
         "\\w*t\\w*",
         false,
         false,
         true,
         {"beta:3:fruit", "apple tree:6:the", "apple tree:10:tree", "epsilon:0:nothing",
          "epsilon:8:at"}},
    };
    OpenFixture("find-walk.xml");
    ActivateWindow();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const int modifiers : {wxMOD_NONE, wxMOD_SHIFT})
        {
            const bool forward = modifiers == wxMOD_NONE;
            SCOPED_TRACE(forward ? "F3" : "Shift+F3");
            Select(Node("alpha"));
            // The caret starts at 0 because Search() looks from where it stands.
            editor->SetEmptySelection(0);
            Search(wxString::FromUTF8(c.text), c.matchCase, c.wholeWord, c.regex);
            bar->Close();
            // Search() has selected the first match already. Without putting the caret back, the
            // first F3 would go on to the second and the walk would be off by one.
            editor->SetEmptySelection(0);
            std::vector<std::string> expected = c.spots;
            if (!forward)
                std::reverse(expected.begin(), expected.end());
            std::vector<std::string> walked;
            std::vector<wxString> messages;
            // `<=` gives the extra press: five matches take six presses, the last of them back on
            // the spot of the first.
            for (size_t press = 0; press <= expected.size(); ++press)
            {
                Press(WXK_F3, modifiers);
                walked.push_back(Spot());
                messages.push_back(StatusText());
                EXPECT_TRUE(tree->IsVisible(tree->GetSelection()));
            }
            // Round once, and back to the first match from the other side.
            expected.push_back(expected.front());
            EXPECT_EQ(walked, expected);
            // Going back from the very start of the document wraps at once.
            const size_t wrap = forward ? expected.size() - 1 : 0;
            EXPECT_EQ(messages[wrap], forward ? PassedTheEnd : PassedTheStart);
            EXPECT_FALSE(core->IsModified());
        }
    }
}

// While a note is open the editor's text counts, and the stored one is neither searched nor
// reported. The first find next goes round all notes and comes back without moving the caret.
TEST_F(FindCommands, TheOpenNoteIsSearchedAsTypedNotAsStored)
{
    OpenFixture("find-typed.xml");
    // "apple pie and apple juice" becomes "kiwi", so far only in the editor.
    editor->MarkDirty();
    editor->SetSelection(0, editor->GetLength());
    editor->ReplaceSelection("kiwi");
    editor->SetEmptySelection(0);

    // Only the stored note still has it: round the document, and not found.
    Search("juice");
    // The bar speaks for the open note alone. Only the command below looks through the rest of the
    // document.
    EXPECT_EQ(bar->GetMessage(), "Not in this note");
    Command(ArveloMainFrame::ID_FIND_NEXT);
    EXPECT_EQ(StatusText(), "Not found in any note");
    EXPECT_EQ(Spot(), "alpha:0:");

    Search("kiwi");
    EXPECT_EQ(Spot(), "alpha:0:kiwi");

    Search("apple");
    EXPECT_EQ(bar->GetMessage(), "Not in this note");
    std::vector<std::string> walked;
    // The other notes hold three matches, so the fourth press wraps and must pass over "alpha",
    // whose stored text is now "kiwi", to reach "gamma" again.
    for (int press = 0; press < 4; ++press)
    {
        Command(ArveloMainFrame::ID_FIND_NEXT);
        walked.push_back(Spot());
    }
    // Once left, the note is stored as typed, and so found no more.
    EXPECT_EQ(walked, (std::vector<std::string>{"gamma:3:Apple", "delta:4:apple", "delta:24:APPLE",
                                                "gamma:3:Apple"}));
    EXPECT_EQ(StatusText(), PassedTheEnd);
}

// The unclosed parenthesis leaves no pattern to search with. Each command must then keep the bar's
// message, the typed text and the selected node as they are.
TEST_F(FindCommands, APatternThatDoesNotCompileSaysWhyInTheBarAndLosesNothing)
{
    const wxString path = OpenFixture("find-bad.xml");
    Type(" typed");
    const wxString typed = editor->GetValue();
    Command(ArveloMainFrame::ID_REPLACE);
    bar->GetReplaceCtrl()->SetValue("pear");

    Search("(apple", false, false, true);
    EXPECT_TRUE(bar->GetMessage().StartsWith("Bad pattern: ")) << Visible(bar->GetMessage());
    EXPECT_TRUE(bar->GetMessage().Contains("parenthesis")) << Visible(bar->GetMessage());
    EXPECT_EQ(Marked(), "");

    // Every road to a search stops at the bar's message; a box would fail the test.
    for (int id : {static_cast<int>(ArveloMainFrame::ID_FIND_NEXT),
                   static_cast<int>(ArveloMainFrame::ID_FIND_PREVIOUS)})
        Command(id);
    for (int id : {ArveloFindBar::ID_REPLACE_ONE, ArveloFindBar::ID_REPLACE_IN_NOTE,
                   ArveloFindBar::ID_REPLACE_EVERYWHERE})
        Click(id);
    EXPECT_TRUE(bar->GetMessage().StartsWith("Bad pattern: "));
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(editor->GetValue(), typed);
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "alpha");

    // Saving still works afterwards, and writes what was typed and nothing of the replacement
    // "pear".
    Command(wxID_SAVE);
    std::string saved = Untouched;
    // find() gives the first "juice", the one that ends the note of "alpha", where the typed text
    // was added.
    saved.replace(saved.find("juice"), 5, "juice typed");
    EXPECT_EQ(FileOutline(path, true), saved);
}

TEST_F(FindCommands, ReplaceInTheNoteOneByOneOrAllAsOneEdit)
{
    OpenFixture("find-replace-note.xml");
    Command(ArveloMainFrame::ID_REPLACE);
    EXPECT_TRUE(bar->IsReplacing());
    Search("apple");
    bar->GetReplaceCtrl()->SetValue("pear");

    // Enter in the replacement replaces the match in view and goes on.
    ActivateWindow();
    Focus(bar->GetReplaceCtrl());
    // "pear" is one letter shorter than "apple", so the second match moves from 14 to 13, and it
    // is selected for the next Enter.
    Press(WXK_RETURN);
    EXPECT_EQ(editor->GetValue(), "pear pie and apple juice");
    EXPECT_EQ(Spot(), "alpha:13:apple");
    EXPECT_TRUE(frame->GetTitle().StartsWith("*"));

    Click(ArveloFindBar::ID_REPLACE_IN_NOTE);
    EXPECT_EQ(editor->GetValue(), "pear pie and pear juice");
    EXPECT_EQ(bar->GetMessage(), "Replaced 1 match in this note");
    // The first undo takes back the replacement in the note, the second the one made by Enter.
    // That leaves both matches for the next click, which reports 2.
    editor->Undo();
    EXPECT_EQ(editor->GetValue(), "pear pie and apple juice") << "one edit, one undo";
    editor->Undo();
    EXPECT_EQ(editor->GetValue(), "apple pie and apple juice");

    Click(ArveloFindBar::ID_REPLACE_IN_NOTE);
    EXPECT_EQ(editor->GetValue(), "pear pie and pear juice");
    EXPECT_EQ(bar->GetMessage(), "Replaced 2 matches in this note");
    EXPECT_EQ(Outline(*tree, Node("alpha")), "beta=\"no fruit here\", gamma=\"an Apple a day\"")
        << "other notes are untouched";
}

// The count is two in "alpha", the one typed into "beta", one in "gamma" and two in "delta": 6 in
// 4 notes. With labels included "apple tree" makes it 7.
TEST_F(FindCommands, ReplaceInEveryNoteAsksWithTheCountAndSaveWritesIt)
{
    struct Case
    {
        bool labels;
        const char* question;
        const char* saved;
    };
    const Case cases[] = {
        {false, "Replace 6 matches in 4 notes?",
         "ARVr:alpha=\"pear pie and pear juice\" {beta=\"no fruit here, pear\", gamma=\"an pear a "
         "day\"}, delta=\"pinepear; Caf\xC3\xA9 cr\xC3\xA8me pear\", apple tree=\"under the "
         "tree\", epsilon=\"nothing at all\""},
        {true, "Replace 7 matches in 4 notes and 1 label?",
         "ARVr:alpha=\"pear pie and pear juice\" {beta=\"no fruit here, pear\", gamma=\"an pear a "
         "day\"}, delta=\"pinepear; Caf\xC3\xA9 cr\xC3\xA8me pear\", pear tree=\"under the "
         "tree\", epsilon=\"nothing at all\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.question);
        // The round before saved over its file, so each one starts from a new copy.
        const wxString path = OpenFixture("find-replace-all.xml");
        Select(Node("beta"));
        // Typed and not yet stored: replaced as the user sees it.
        Type(", apple");
        Command(ArveloMainFrame::ID_REPLACE);
        Search("apple");
        bar->GetReplaceCtrl()->SetValue("pear");
        bar->GetAlsoInLabelsCtrl()->SetValue(c.labels);

        ShownMessage asked;
        // Answered No first, to see that asking alone changes neither the open note nor the tree.
        wxTEST_DIALOG(Click(ArveloFindBar::ID_REPLACE_EVERYWHERE), ExpectMessage(wxID_NO, &asked));
        EXPECT_EQ(asked.message, c.question);
        EXPECT_EQ(editor->GetValue(), "no fruit here, apple") << "No changes nothing";
        EXPECT_EQ(tree->GetItemText(Node("gamma")), "gamma");

        wxTEST_DIALOG(Click(ArveloFindBar::ID_REPLACE_EVERYWHERE), ExpectMessage(wxID_YES, &asked));
        // `asked` is passed to both clicks and counts on, so 2 means one question a click.
        EXPECT_EQ(asked.count, 2);
        EXPECT_EQ(editor->GetValue(), "no fruit here, pear") << "the open note shows the change";
        EXPECT_TRUE(core->IsModified());
        EXPECT_TRUE(frame->GetTitle().StartsWith("*"));
        EXPECT_TRUE(StatusText().StartsWith("<Replace> Replaced ")) << Visible(StatusText());

        // One change, taken back and made again as one.
        EXPECT_EQ(menu->FindItem(ArveloMainFrame::ID_UNDO)->GetItemLabelText(), "Undo Replace all");
        // One undo must bring back the notes and the label together, and one redo must replace
        // them all again. Saving after the redo shows that the repeated change is complete.
        Command(ArveloMainFrame::ID_UNDO);
        EXPECT_EQ(NoteOf("gamma"), "an Apple a day");
        EXPECT_EQ(NoteOf("delta"), wxString::FromUTF8("pineapple; Caf\xC3\xA9 cr\xC3\xA8me APPLE"));
        EXPECT_TRUE(Node("apple tree").IsOk());
        Select(Node("beta"));
        EXPECT_EQ(editor->GetValue(), "no fruit here, apple");
        Command(ArveloMainFrame::ID_REDO);
        Select(Node("beta"));
        EXPECT_EQ(editor->GetValue(), "no fruit here, pear");

        Command(wxID_SAVE);
        EXPECT_EQ(FileOutline(path, true), c.saved);
    }
}

// Roses and Plans hold a long run of a's the pattern backtracks over without end.
TEST_F(FindCommands, APatternTooComplexForANoteSaysSoAndReplacesNothing)
{
    OpenCopy("regex-limit.xml", "regex-limit.xml");
    Select(Node("Garden"));
    Command(ArveloMainFrame::ID_REPLACE);
    // The nested repeat can split a run of n a's in 2^(n-1) ways and tries them all when the run
    // is not followed by the end. The plain word after the bar gives the other notes something to
    // find.
    Search("(a+)+$|TARGET", true, false, true);
    bar->GetReplaceCtrl()->SetValue("goal");
    EXPECT_EQ(Spot(), "Garden:0:TARGET");

    // The search does not stop at a note it cannot finish: it goes on to "Home" and adds to the
    // message how many notes were left out and the path of the first.
    Command(ArveloMainFrame::ID_FIND_NEXT);
    EXPECT_EQ(Spot(), "Home:0:TARGET");
    EXPECT_EQ(bar->GetMessage(), "Match 1 of 1 in this note; the pattern is too complex to "
                                 "search 2 notes, the first \"Garden / Roses\"");

    Select(Node("Roses"));
    Search("(a+)+$|TARGET", true, false, true);
    EXPECT_EQ(bar->GetMessage(), "The pattern is too complex to search this note");
    Click(ArveloFindBar::ID_REPLACE_IN_NOTE);
    EXPECT_EQ(bar->GetMessage(),
              "Replaced nothing: the pattern is too complex to search this note");

    // Any question would fail the test as unexpected: nothing is asked, nothing replaced.
    Click(ArveloFindBar::ID_REPLACE_EVERYWHERE);
    EXPECT_EQ(bar->GetMessage(),
              "Replaced nothing: the pattern is too complex to search \"Garden / Roses\"");
    // "Garden" and "Home" could have been replaced, but one note that cannot be searched calls off
    // the whole replacement, so the document is never left half changed.
    EXPECT_EQ(NoteOf("Garden"), "TARGET in the garden");
    EXPECT_EQ(NoteOf("Home"), "TARGET at home");
    EXPECT_FALSE(core->IsModified());
    EXPECT_FALSE(menu->IsEnabled(ArveloMainFrame::ID_UNDO));
}

namespace
{
// Presses Stop on the progress of a replacement as soon as it shows: the
// handler is called inside the command, while the work runs.
class StopWhenShown : public wxEventFilter
{
public:
    // An event filter sees events before their handlers do, which is how the test reaches a dialog
    // that exists only while the command runs. It stays installed as long as the object lives.
    StopWhenShown() { wxEvtHandler::AddFilter(this); }
    ~StopWhenShown() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        auto* progress = dynamic_cast<wxGenericProgressDialog*>(event.GetEventObject());
        // An empty label means Stop has not been pressed yet. The check keeps it to one press,
        // since wxEVT_SHOW is also sent when a window is hidden.
        if (stopLabel.empty() && progress && event.GetEventType() == wxEVT_SHOW)
        {
            if (auto* stop = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL)))
            {
                // Stored before the click is sent, because that click passes through this filter
                // again while it is being handled.
                stopLabel = stop->GetLabel();
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(stop);
                stop->ProcessWindowEvent(click);
            }
        }
        // Lets the event go on to its normal handlers, so the dialog behaves as it would without
        // the filter.
        return Event_Skip;
    }

    // The label as the program set it, with the "&" of its shortcut key. Still empty at the end,
    // it tells that no progress with a Stop button was shown.
    wxString stopLabel;
};
} // namespace

// Each note takes the pattern some milliseconds: thousands of them, seconds.
TEST_F(FindCommands, ReplaceInEveryNoteShowsItsProgressAndAStopReplacesNothing)
{
    std::string file = "<?xml version=\"1.0\"?><ARVr>";
    for (int i = 0; i < 3000; ++i)
        file += "<ARVn name=\"n" + std::to_string(i) + "\">word word word word word word</ARVn>";
    file += "</ARVr>";
    const wxString path = ScratchPath("slow-replace.xml");
    ASSERT_TRUE(WriteFileBytes(path, file));
    Reopen(path);
    Select(Node("n0"));
    Command(ArveloMainFrame::ID_REPLACE);
    // No note text has a digit, so the first alternative tries many ways to divide the six words
    // and fails. The second then matches the last word, so each note does hold something to
    // replace.
    Search("(\\w+\\s?)+\\d|word$", true, false, true);
    bar->GetReplaceCtrl()->SetValue("done");

    StopWhenShown stop;
    // No question is expected here: the stop comes while the notes are still being searched,
    // before there is a count to ask about.
    Click(ArveloFindBar::ID_REPLACE_EVERYWHERE);
    EXPECT_EQ(stop.stopLabel, "S&top");
    EXPECT_EQ(bar->GetMessage(), "Stopped: nothing replaced");
    // The last note of the 3000 stands for those the work had not reached, and the unmodified
    // document with no undo for the others.
    EXPECT_EQ(NoteOf("n2999"), "word word word word word word");
    EXPECT_FALSE(core->IsModified());
    EXPECT_FALSE(menu->IsEnabled(ArveloMainFrame::ID_UNDO));
}

// "alpha" has two matches, "gamma" one and "delta" two, 5 in 3 notes. Renaming the label adds one.
// In the second case the pattern takes in the whole label "apple tree", which would be left empty,
// so the count stays at 5.
TEST_F(FindCommands, ReplaceInEveryNoteTellsTheCountsItAskedAbout)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool regex;
        const char* replacement;
        const char* question;
        const char* saved;
    };
    const Case cases[] = {
        {"a label renamed", "apple", false, "pear", "Replace 6 matches in 3 notes and 1 label?",
         "ARVr:alpha=\"pear pie and pear juice\" {beta=\"no fruit here\", gamma=\"an pear a "
         "day\"}, delta=\"pinepear; Caf\xC3\xA9 cr\xC3\xA8me pear\", pear tree=\"under the "
         "tree\", epsilon=\"nothing at all\""},
        // A label left blank could not be clicked: it stays, and is not counted.
        {"a label that would be left blank", "apple( tree)?", true, "",
         "Replace 5 matches in 3 notes?",
         "ARVr:alpha=\" pie and  juice\" {beta=\"no fruit here\", gamma=\"an  a day\"}, "
         "delta=\"pine; Caf\xC3\xA9 cr\xC3\xA8me \", apple tree=\"under the tree\", "
         "epsilon=\"nothing at all\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = OpenFixture("find-replace-labels.xml");
        Command(ArveloMainFrame::ID_REPLACE);
        Search(c.text, false, false, c.regex);
        bar->GetReplaceCtrl()->SetValue(c.replacement);
        bar->GetAlsoInLabelsCtrl()->SetValue(true);

        ShownMessage asked;
        wxTEST_DIALOG(Click(ArveloFindBar::ID_REPLACE_EVERYWHERE), ExpectMessage(wxID_YES, &asked));
        EXPECT_EQ(asked.message, c.question);
        // The same counts, once done.
        std::string told = c.question;
        // Builds the status line from the question: the first space ends "Replace", and the length
        // leaves out the question mark. "Replace 5 matches in 3 notes?" becomes "<Replace>
        // Replaced 5 matches in 3 notes".
        told = "<Replace> Replaced" + told.substr(told.find(' '), told.size() - told.find(' ') - 1);
        EXPECT_EQ(StatusText(), told);
        Command(wxID_SAVE);
        EXPECT_EQ(FileOutline(path, true), c.saved);
    }
}
