/*
 * Drives the find window of a real main frame over a sample tree and checks the rows it lists, its
 * message line and where a chosen result leads. The window is not modal: a command opens it, the
 * search runs on while events are handled, and the tests wait for its end before they read the
 * list. Choosing a row selects the node in the tree and the match in the editor, so the tests look
 * at those two afterwards. Many also check that searching and visiting leave the document
 * unmodified. The tests using simulated keys first wait for the right window to be active, since
 * keys go to whatever has the focus.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "dialogs/find_all_dialog.h"
#include "dialogs/virtual_list.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "support/tree_file_fixture.h"
#include "support/tree_walk.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The values are handed to the scope box as button positions, so their order must be that of its
// buttons.
enum Scope
{
    LabelsAndNotes,
    LabelsOnly,
    NotesOnly
};

// Gives null when no such window exists. A window that was told to destroy itself is still found
// until its deletion has run.
ArveloFindAllDialog* FindAllWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<ArveloFindAllDialog*>(window))
            return dialog;
    return nullptr;
}

// Each row as "path|line|before[match]after".
std::vector<std::string> Rows(const ArveloVirtualList* list)
{
    std::vector<std::string> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        // A match in a note shows as "Garden / Roses|1|Red [rose]s, white roses", one in a label
        // has "name" in place of the line number.
        wxString text = list->GetItemText(row, 0) + "|" + list->GetItemText(row, 1) + "|" +
                        list->GetItemText(row, 2) + "[" + list->GetItemText(row, 3) + "]" +
                        list->GetItemText(row, 4);
        rows.emplace_back(text.utf8_str());
    }
    return rows;
}
} // namespace

class FindAll : public TreeFileTest
{
protected:
    void SetUp() override
    {
        TreeFileTest::SetUp();
        OpenCopy("find-notes.xml", "find-notes.xml");
    }

    /// Opens the window through its command and searches as Enter would.
    ArveloFindAllDialog* Search(const char* pattern, Scope scope = LabelsAndNotes,
                                bool regex = false)
    {
        // Tests also call this with the window open, and count on the command keeping that window:
        // a box ticked beforehand still applies, and old results stay until a search replaces
        // them.
        Command(ArveloMainFrame::ID_FIND_ALL);
        ArveloFindAllDialog* dialog = FindAllWindow();
        if (!dialog)
            return nullptr;
        // ChangeValue sends no text event, so nothing reacts to the pattern before Search is
        // called.
        dialog->GetPatternBox()->ChangeValue(wxString::FromUTF8(pattern));
        dialog->GetScopeBox()->SetSelection(scope);
        dialog->GetRegexBox()->SetValue(regex);
        dialog->Search();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in
        // a function that gives one back.
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->IsSearching(); }));
        return dialog;
    }

    wxString SelectedLabel() const { return tree->GetItemText(tree->GetSelection()); }
};

TEST_F(FindAll, CtrlShiftFTypeEnterThenEnterShowsTheNodeAndTheMatch)
{
    // Simulated keys go to the active window, so the frame must have become active before the
    // shortcut is sent.
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    tree->SetFocus();
    wxUIActionSimulator keyboard;
    keyboard.Char('f', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(WaitFor([] { return FindAllWindow() && FindAllWindow()->IsActive(); }));
    ArveloFindAllDialog* dialog = FindAllWindow();
    ASSERT_TRUE(WaitFor([dialog] { return dialog->GetPatternBox()->HasFocus(); }));

    keyboard.Text("white");
    keyboard.Char(WXK_RETURN);
    // Waits for rows first: right after the key is sent the search may not have begun, and "not
    // searching" would then be true too early.
    ASSERT_TRUE(WaitFor([dialog] { return dialog->GetResults()->GetItemCount() > 0; }));
    ASSERT_TRUE(WaitFor([dialog] { return !dialog->IsSearching(); }));
    EXPECT_EQ(dialog->GetMessage(), "1 match in 1 node");
    // The list has the focus, its first result selected: Enter goes there.
    ASSERT_TRUE(WaitFor([dialog] { return dialog->GetResults()->HasFocus(); }));
    EXPECT_EQ(dialog->GetResults()->GetSelectedRow(), 0);

    // The focus is in the list now, so this Enter visits the selected result instead of searching
    // again.
    keyboard.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([this] { return SelectedLabel() == "Roses"; }));
    EXPECT_EQ(editor->GetSelectedText(), "white");
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(core->IsModified());
}

TEST_F(FindAll, ListsEveryMatchWithItsPathAndLineAndGoesToEach)
{
    struct Case
    {
        const char* what;
        const char* pattern;
        Scope scope;
        bool underRoses;
        std::vector<std::string> rows;
        const char* message;
    };
    // For "rose" the count is 1 in Garden's note, 1 in the label Roses, 2 in its note and 1 in
    // Kitchen: 5 matches in 3 nodes. The "rosé" on the second line of Roses is not among them, so
    // accents count although case does not. For "e" under Roses it is 5 in Roses and 2 in Tea,
    // which is below it.
    const std::vector<Case> cases = {
        {"labels and notes, in any case",
         "rose",
         LabelsAndNotes,
         false,
         {"Garden|1|Plant the [rose]s.", "Garden / Roses|name|[Rose]s",
          "Garden / Roses|1|Red [rose]s, white roses", "Garden / Roses|1|Red roses, white [rose]s",
          "Kitchen|1|Été recipes: [rose] jam"},
         "5 matches in 3 nodes"},
        {"labels only",
         "rose",
         LabelsOnly,
         false,
         {"Garden / Roses|name|[Rose]s"},
         "1 match in 1 node"},
        {"notes only, under the selected node",
         "e",
         NotesOnly,
         true,
         {"Garden / Roses|1|R[e]d roses, white roses", "Garden / Roses|1|Red ros[e]s, white roses",
          "Garden / Roses|1|Red roses, whit[e] roses", "Garden / Roses|1|Red roses, white ros[e]s",
          "Garden / Roses|2|and a rosé win[e]", "Garden / Roses / Tea|1|No match h[e]re",
          "Garden / Roses / Tea|1|No match her[e]"},
         "7 matches in 2 nodes"},
        {"a letter beyond ASCII in a note kept as Latin-1",
         "été",
         LabelsAndNotes,
         false,
         {"Kitchen|1|[Été] recipes: rose jam"},
         "1 match in 1 node"},
        {"nothing", "tulip", LabelsAndNotes, false, {}, "No match."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous round's visits moved the selection, and the case limited to the selected
        // branch needs Roses.
        Select(Node("Roses"));
        Command(ArveloMainFrame::ID_FIND_ALL);
        ASSERT_NE(FindAllWindow(), nullptr);
        // Set in each round, as the window stays open and would keep the last value. It has to be
        // done before Search, which leaves this box alone.
        FindAllWindow()->GetUnderSelectedBox()->SetValue(c.underRoses);
        ArveloFindAllDialog* dialog = Search(c.pattern, c.scope);
        EXPECT_EQ(dialog->GetMessage(), c.message);
        EXPECT_EQ(Rows(dialog->GetResults()), c.rows);

        // Each result takes the user to its node and selects its match.
        for (long row = 0; row < dialog->GetResults()->GetItemCount(); ++row)
        {
            SCOPED_TRACE(row);
            dialog->GoTo(row);
            const wxString path = dialog->GetResults()->GetItemText(row, 0);
            // The last part of "Garden / Roses" is " Roses", whose leading space Trim(false) takes
            // off. A path without a slash is used whole.
            EXPECT_EQ(SelectedLabel(), path.AfterLast('/').Trim(false));
            // A match in a label has no text in the note to select, so only the node is checked.
            if (dialog->GetResults()->GetItemText(row, 1) != "name")
            {
                EXPECT_EQ(editor->GetSelectedText(), dialog->GetResults()->GetItemText(row, 3));
            }
        }
    }
    EXPECT_FALSE(core->IsModified());
}

TEST_F(FindAll, FindsWhatWasJustTypedIntoTheOpenNote)
{
    // Tea has to be the open note: the words typed next exist only in the editor, not yet in the
    // tree.
    Select(Node("Tea"));
    editor->SetFocus();
    Type(" with zebra");
    ArveloFindAllDialog* dialog = Search("zebra", NotesOnly);
    EXPECT_EQ(Rows(dialog->GetResults()),
              std::vector<std::string>{"Garden / Roses / Tea|1|No match here with [zebra]"});
    // Searching neither stored nor dropped the typing.
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(editor->GetValue(), "No match here with zebra");

    // Going to a result in the note already open must not reload it, or the typed word would be
    // gone and could not be selected.
    dialog->GoTo(0);
    EXPECT_EQ(SelectedLabel(), "Tea");
    EXPECT_EQ(editor->GetSelectedText(), "zebra");
}

TEST_F(FindAll, AResultInANoteEditedSinceSelectsItsMatchOrSaysTheNoteChanged)
{
    const wxString original = wxString::FromUTF8("Red roses, white roses\nand a ros\xC3\xA9 wine");
    struct Case
    {
        const char* what;
        int from;
        int to;
        const char* typed;
        long row; // of "roses": 0 in Garden, 1 and 2 in Roses
        const char* selected;
    };
    // In "Red roses, white roses" the matches start at 4 and 17. Typing at 10 leaves the first
    // where it was. "Many " at 0 pushes it to 9, so positions 4 to 8 now hold " Red ". Cutting
    // from 3 leaves "Red", and the second match lies past the end.
    const Case cases[] = {
        {"typed after the match", 10, 10, " pink,", 1, "roses"},
        {"typed before the match", 0, 0, "Many ", 1, ""},
        {"cut short before the match", 3, -1, "", 2, ""},
    };
    Select(Node("Roses"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Puts the text back that the last round edited, so the search again finds one match in
        // Garden and two here.
        editor->SetValue(original);
        ArveloFindAllDialog* dialog = Search("roses", NotesOnly);
        ASSERT_EQ(dialog->GetResults()->GetItemCount(), 3);
        const wxString counts = dialog->GetMessage();

        // A negative end stands for the end of the text.
        editor->SetSelection(c.from, c.to < 0 ? editor->GetLength() : c.to);
        editor->ReplaceSelection(c.typed);
        // Clears the selection, so that text selected afterwards can only come from GoTo.
        editor->SetEmptySelection(0);
        dialog->GoTo(c.row);
        EXPECT_EQ(SelectedLabel(), "Roses");
        EXPECT_EQ(editor->GetSelectedText(), c.selected);
        // When the match is still in place the message keeps its counts. An empty expected
        // selection means the warning is due instead.
        EXPECT_EQ(dialog->GetMessage(),
                  *c.selected ? counts
                              : wxString("The note has changed since this search: search again."));
    }
}

TEST_F(FindAll, ABadRegularExpressionIsToldInTheWindowAndLosesNothing)
{
    ArveloFindAllDialog* dialog = Search("ros", LabelsAndNotes, true);
    const std::vector<std::string> before = Rows(dialog->GetResults());
    ASSERT_FALSE(before.empty());

    // Any modal box would fail the test as unexpected.
    dialog = Search("ro(se", LabelsAndNotes, true);
    // Only the start and the position are compared, as the reason between them is the regex
    // library's wording. "ro(se" has 5 characters, so character 6 is just past its end, where the
    // closing bracket is missing.
    EXPECT_TRUE(dialog->GetMessage().StartsWith("This regular expression cannot be used: "))
        << dialog->GetMessage();
    EXPECT_TRUE(dialog->GetMessage().Contains("at character 6")) << dialog->GetMessage();
    EXPECT_EQ(dialog->GetPatternBox()->GetValue(), "ro(se");
    EXPECT_EQ(Rows(dialog->GetResults()), before);
    EXPECT_FALSE(core->IsModified());
}

TEST_F(FindAll, NodesThePatternIsTooComplexForAreCountedAndListedLast)
{
    OpenCopy("regex-limit.xml", "regex-limit.xml");
    // Nested repeats such as (a+)+$ can make a backtracking matcher try exponentially many splits
    // of a run of a's that is followed by something else. The other branch, TARGET, gives the
    // remaining nodes something to find.
    ArveloFindAllDialog* dialog = Search("(a+)+$|TARGET", NotesOnly, true);
    ASSERT_TRUE(dialog);
    // Follows "path|", so such a row has an empty line column and carries its explanation in the
    // match column.
    const std::string unsearched = "|[Not searched: the pattern is too complex for this node]";
    EXPECT_EQ(
        Rows(dialog->GetResults()),
        (std::vector<std::string>{"Garden|1|[TARGET] in the garden", "Work|1|no [target] here",
                                  "Home|1|[TARGET] at home", "Garden / Roses|" + unsearched,
                                  "Work / Plans|" + unsearched}));
    // The two kinds of node are counted apart: 3 matches in 3 nodes do not include the 2 that were
    // given up on.
    EXPECT_EQ(dialog->GetMessage(), "3 matches in 3 nodes; 2 nodes could not be searched, the "
                                    "pattern is too complex for them (listed last)");
    // Such a row takes the user to its node, to look by eye.
    dialog->GoTo(4);
    EXPECT_EQ(SelectedLabel(), "Plans");

    // Without the TARGET branch nothing matches, so the two rows left are both explanations and
    // the message must still say "No match."
    dialog = Search("(a+)+$", NotesOnly, true);
    EXPECT_EQ(dialog->GetResults()->GetItemCount(), 2);
    EXPECT_EQ(dialog->GetMessage(), "No match. 2 nodes could not be searched, the pattern is too "
                                    "complex for them (listed last)");
    EXPECT_FALSE(core->IsModified());
}

TEST_F(FindAll, ResultsOfATreeThatChangedSinceAskForANewSearch)
{
    struct Case
    {
        const char* what;
        // An ASSERT inside one of these leaves only the change itself. The test is marked as
        // failed, but the round goes on.
        std::function<void()> change;
        const char* after; // the message of a new search
    };
    // Each starts from the tree the one before left.
    const Case cases[] = {
        // Its nodes keep their ids, but no longer the order the search met them in.
        {"a branch moved among its siblings",
         [&] {
             Select(Node("Kitchen"));
             Command(ArveloMainFrame::ID_MOVE_UP);
             // Makes sure the move really happened, otherwise the check below would blame the
             // dialog for a tree that never changed.
             ASSERT_EQ(tree->GetPrevSibling(Node("Garden")), Node("Kitchen"));
         },
         "1 match in 1 node"},
        {"a node deleted",
         [&] {
             Select(Node("Pantry"));
             // The command asks before deleting. The expected box is answered with Yes, as the
             // test has nobody to click it.
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES));
             ASSERT_FALSE(Node("Pantry").IsOk());
         },
         "No match."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ArveloFindAllDialog* dialog = Search("flour");
        ASSERT_EQ(dialog->GetResults()->GetItemCount(), 1);
        c.change();

        // The old row is still listed but must not be followed, since the tree no longer is the
        // one it was found in.
        dialog->GoTo(0);
        EXPECT_EQ(dialog->GetMessage(),
                  "Nodes were deleted or moved since this search: search again.");
        // A new search clears the stale state: the match is found again after the move and is gone
        // with Pantry after the deletion.
        Search("flour");
        EXPECT_EQ(dialog->GetMessage(), c.after);
    }
}

// The window opens where the main window stays in sight, so that a result
// chosen shows its note.
TEST_F(FindAll, OpensBesideOrOverTheMainWindowOnTheDisplay)
{
    struct Case
    {
        const char* what;
        wxRect main;
        bool over; // else beside it
    };
    // The first window ends at x = 600 and leaves room on its right. The second spans 760 to 1260,
    // so on a display 1280 wide only its left has room. The third leaves none on either side, and
    // the dialog has to lie over it.
    const Case cases[] = {
        {"the main window at its first-start place and size", wxRect(100, 50, 500, 400), false},
        {"the main window at the display's right edge", wxRect(760, 50, 500, 400), false},
        {"the main window filling the display", wxRect(0, 0, 1280, 1000), true},
    };
    const wxRect display = wxDisplay(0u).GetClientArea();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The place is chosen when the window is made, so the old one must go. Destroy only queues
        // the deletion, hence the wait.
        if (ArveloFindAllDialog* old = FindAllWindow())
        {
            old->Destroy();
            ASSERT_TRUE(WaitFor([] { return FindAllWindow() == nullptr; }));
        }
        frame->SetSize(c.main);
        // The window manager applies sizes later, and opening the dialog before that would place
        // it by the old rectangle.
        ASSERT_TRUE(WaitFor([&] { return frame->GetRect() == c.main; }));
        Command(ArveloMainFrame::ID_FIND_ALL);
        ArveloFindAllDialog* dialog = FindAllWindow();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([dialog] { return dialog->IsShownOnScreen(); }));
        const wxRect shown = dialog->GetRect();
        EXPECT_TRUE(display.Contains(shown))
            << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
        if (c.over)
            EXPECT_TRUE(c.main.Contains(shown));
        else
            EXPECT_FALSE(c.main.Intersects(shown));
    }
}

TEST_F(FindAll, ColumnsGrowWithTheWindowAndAPathIsCutInTheMiddle)
{
    OpenCopy("find-deep-path.xml", "find-deep-path.xml");
    ArveloFindAllDialog* dialog = Search("needle");
    ASSERT_NE(dialog, nullptr);
    ArveloVirtualList* list = dialog->GetResults();
    ASSERT_EQ(list->GetItemCount(), 1);
    // The whole path, which fits only in the wide window. When cut, it must keep "Allotment" and
    // "Grasses" around an ellipsis.
    const wxString path = "Allotment / Beds / Climbers / Dahlias / Ferns / Grasses";
    const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
    struct Case
    {
        const char* what;
        int width; // of the window; 0: as it opened
        bool cut;
    };
    const Case cases[] = {
        {"as it opened", 0, true},
        {"made wide", 1250, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.width)
        {
            dialog->SetSize(c.width, dialog->GetSize().y);
            ASSERT_TRUE(WaitFor([&] { return dialog->GetSize().x == c.width; }));
            // The window may report its new width before the list inside has been laid out, so the
            // pending events are handled first.
            PumpEvents();
        }
        // The columns take the list's whole width between them.
        int columns = 0;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            columns += list->GetColumnWidth(column);
        // Dividing the width among columns rounds to whole pixels, so a difference of one pixel
        // per column is allowed.
        EXPECT_NEAR(columns, list->GetClientSize().x, list->GetColumnCount());
        // The list gives the text as shown, already shortened to the column, which is why it can
        // be measured against the column's width.
        const wxString shown = list->GetItemText(0, 0);
        EXPECT_LE(list->GetTextExtent(shown).x, list->GetColumnWidth(0));
        if (c.cut)
        {
            // Its top and the node itself are kept.
            EXPECT_TRUE(shown.StartsWith("Allotment")) << shown;
            EXPECT_TRUE(shown.EndsWith("Grasses")) << shown;
            EXPECT_TRUE(shown.Contains(ellipsis)) << shown;
        }
        else
        {
            EXPECT_EQ(shown, path);
        }
    }
}

// Escape closes the window from any of its controls, as it closes every GTK
// dialog.
TEST_F(FindAll, EscapeClosesTheWindowWhereverItsFocusIs)
{
    struct Case
    {
        const char* focus;
        std::function<wxWindow*(ArveloFindAllDialog*)> control;
    };
    // Functions instead of pointers, because the controls can only be asked for once the dialog is
    // open.
    const Case cases[] = {
        {"the pattern box", [](ArveloFindAllDialog* d) { return d->GetPatternBox(); }},
        {"a check box", [](ArveloFindAllDialog* d) { return d->GetRegexBox(); }},
        {"the results", [](ArveloFindAllDialog* d) { return d->GetResults(); }},
    };
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.focus);
        // Opens the window again after the last round closed it. The pattern has a match, so the
        // results list is not empty when it gets the focus.
        ArveloFindAllDialog* dialog = Search("white");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([dialog] { return dialog->IsActive(); }));
        wxWindow* control = c.control(dialog);
        control->SetFocus();
        // Escape sent before the focus has moved would test the previous control.
        ASSERT_TRUE(WaitFor([control] { return control->HasFocus(); }));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->IsShown(); }));
    }
}
