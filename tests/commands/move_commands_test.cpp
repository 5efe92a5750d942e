/*
 * Drives the moving of tree nodes through the main frame by commands, simulated keys and mouse
 * drags, then checks the tree, the notes, the undo history, the title, the status bar and the
 * saved file. Expected results are written as outlines, with a node's children in braces after its
 * label. Tests with a table of cases either open a new copy of the fixture for each case or run
 * the whole table on one open document, and then a case starts from what the case before it left.
 * A drag is split in two, PressAndDrag and LetGo, so that the state while the button is held can
 * be checked in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/menu.h>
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
#include "support/tree_drag.h"
#include "support/tree_file_fixture.h"
#include "support/tree_walk.h"
#include "support/window_pixels.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// move-tree.xml as it stands; every node's note is "n-" and its label.
const std::string Unmoved = "one {one1, one2 {deep}}, two, three {three1}";
} // namespace

// The tests start from the rows one, one1, one2, deep, two, three, in that order. "three" stays
// closed, so three1 has no row of its own and cannot serve as a drop target until "three" is
// opened. Changing the fixture file or what OpenFixture opens shifts the expected outlines, open
// nodes and drop points of nearly the whole class.
class MoveCommands : public TreeFileTest
{
protected:
    /// Opens a copy of move-tree.xml as a user left it: "one" and "one2" open.
    wxString OpenFixture(const wxString& name)
    {
        // The path goes back to the caller so that a test that saves can read the same file again
        // with FileOutline and Reopen.
        const wxString path = OpenCopy("move-tree.xml", name);
        tree->Expand(Node("one"));
        tree->Expand(Node("one2"));
        return path;
    }

    /// The labels of the open nodes, in the order the tree shows them.
    std::string Expanded() const
    {
        std::string open;
        // The walk also goes into closed nodes, so an open node under a closed parent is still
        // listed. The undo test relies on this: with "one" closed and "one2" open inside it, the
        // result is "one2".
        WalkTree(*tree, tree->GetRootItem(), [&](const wxTreeItemId& item, size_t) {
            if (tree->IsExpanded(item))
                open += (open.empty() ? "" : ", ") + Utf8(tree->GetItemText(item));
        });
        return open;
    }
};

TEST_F(MoveCommands, AMoveTakesTheBranchWithItsNotesAndKeepsWhatTheUserSees)
{
    // The outline serves three times: for the tree after the move, for the saved file and for the
    // tree read back from that file. The list of open nodes is checked only before saving.
    struct Case
    {
        const char* what;
        const char* node;
        int command;
        const char* outline;
        const char* expanded;
    };
    // Left makes a node the next sibling of its parent; right makes it the last child of the
    // sibling before it. So "one2" moved right goes into the leaf one1, which must open, giving
    // "one, one1, one2". And "deep" moved left leaves one2 childless, so only "one" still counts
    // as open.
    const Case cases[] = {
        {"up among its siblings", "one2", ArveloMainFrame::ID_MOVE_UP,
         "one {one2 {deep}, one1}, two, three {three1}", "one, one2"},
        {"down among its siblings", "two", ArveloMainFrame::ID_MOVE_DOWN,
         "one {one1, one2 {deep}}, three {three1}, two", "one, one2"},
        {"a whole open branch down", "one", ArveloMainFrame::ID_MOVE_DOWN,
         "two, one {one1, one2 {deep}}, three {three1}", "one, one2"},
        {"left out of its parent, right after it", "one2", ArveloMainFrame::ID_MOVE_LEFT,
         "one {one1}, one2 {deep}, two, three {three1}", "one, one2"},
        {"left out of a parent it leaves empty, which shows closed", "deep",
         ArveloMainFrame::ID_MOVE_LEFT, "one {one1, one2, deep}, two, three {three1}", "one"},
        {"right into the node above, last", "two", ArveloMainFrame::ID_MOVE_RIGHT,
         "one {one1, one2 {deep}, two}, three {three1}", "one, one2"},
        {"right into a leaf, which opens to show it", "one2", ArveloMainFrame::ID_MOVE_RIGHT,
         "one {one1 {one2 {deep}}}, two, three {three1}", "one, one1, one2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cases that move the same node share a file name: "one2" occurs three times and saves
        // each time. Each case therefore needs OpenCopy to start again from the fixture, not from
        // the file saved before.
        const wxString path = OpenFixture(wxString("move-") + c.node + ".xml");
        Select(Node(c.node));
        // Typed, and so far only in the editor.
        Type(" typed");
        // The move has to take the pending text from the editor first. Otherwise the branch would
        // arrive with its old note and the typed words would be lost, which the checks of the
        // notes and the editor below would show.
        Command(c.command);

        EXPECT_EQ(Shown(), c.outline);
        EXPECT_EQ(Expanded(), c.expanded);
        EXPECT_EQ(SelectedLabel(), c.node);
        EXPECT_TRUE(tree->IsVisible(tree->GetSelection()));
        // The moved node is named because its note alone no longer follows the "n-" pattern after
        // the typing.
        ExpectNotesWithTheirNodes(c.node);
        EXPECT_EQ(editor->GetValue(), wxString("n-") + c.node + " typed");
        // The typing went into the history as a change of its own, before the move.
        const wxMenuBar* bar = frame->GetMenuBar();
        // Had the typing and the move been merged, or come in the other order, the newest entry
        // would not bear the command's name. GetLabelText strips the mnemonic and the accelerator
        // from the menu label so that the plain names compare.
        EXPECT_EQ(bar->FindItem(ArveloMainFrame::ID_UNDO)->GetItemLabelText(),
                  "Undo " + wxMenuItem::GetLabelText(bar->GetLabel(c.command)));
        EXPECT_TRUE(core->IsModified());
        EXPECT_TRUE(frame->GetTitle().StartsWith("*"));

        Command(wxID_SAVE);
        // The file is read apart from the program's own loading, so an error in writing cannot be
        // hidden by a matching error in reading. Reopen then checks the loading.
        EXPECT_EQ(FileOutline(path), "ARVr:" + std::string(c.outline));
        EXPECT_FALSE(core->IsModified());
        Reopen(path);
        EXPECT_EQ(Shown(), c.outline);
        ExpectNotesWithTheirNodes(c.node);
    }
}

TEST_F(MoveCommands, AMoveWithNowhereToGoChangesNothing)
{
    struct Case
    {
        const char* what;
        const char* node;
        int command;
    };
    // Up and right both need a sibling before the node, down needs one after it, and left needs a
    // parent below the top level. Each case lacks just what its command needs.
    const Case cases[] = {
        {"first child up", "one1", ArveloMainFrame::ID_MOVE_UP},
        {"first at the top up", "one", ArveloMainFrame::ID_MOVE_UP},
        {"last child down", "one2", ArveloMainFrame::ID_MOVE_DOWN},
        {"last at the top down", "three", ArveloMainFrame::ID_MOVE_DOWN},
        {"top level left", "two", ArveloMainFrame::ID_MOVE_LEFT},
        {"first child right", "one1", ArveloMainFrame::ID_MOVE_RIGHT},
        {"first at the top right", "one", ArveloMainFrame::ID_MOVE_RIGHT},
    };
    // One document serves all the cases because none may change it. A case that did move something
    // would make the later ones fail too, so the first failure is the one to look at.
    OpenFixture("move-nowhere.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxTreeItemId node = Node(c.node);
        Select(node);
        Command(c.command);
        EXPECT_EQ(Shown(), Unmoved);
        EXPECT_EQ(Expanded(), "one, one2");
        // This compares the item itself, not its label: a node taken out and put back in the same
        // place would have the same label but be another item.
        EXPECT_EQ(tree->GetSelection(), node);
        EXPECT_FALSE(core->IsModified());
        EXPECT_FALSE(frame->GetTitle().StartsWith("*"));
    }
    // Nothing selected: nothing to move.
    tree->UnselectAll();
    for (int command : {ArveloMainFrame::ID_MOVE_UP, ArveloMainFrame::ID_MOVE_DOWN,
                        ArveloMainFrame::ID_MOVE_LEFT, ArveloMainFrame::ID_MOVE_RIGHT})
        Command(command);
    EXPECT_EQ(Shown(), Unmoved);
    EXPECT_FALSE(core->IsModified());
}

TEST_F(MoveCommands, TheKeysMoveTheNodeFromTheTreeAndFromTheNote)
{
    // The arrow keys stand for the same four moves as the menu commands, here pressed with Alt and
    // Shift held.
    struct Case
    {
        int key;
        const char* node;
        const char* outline;
    };
    const Case cases[] = {
        {WXK_UP, "two", "two, one {one1, one2 {deep}}, three {three1}"},
        {WXK_DOWN, "two", "one {one1, one2 {deep}}, three {three1}, two"},
        {WXK_LEFT, "one2", "one {one1}, one2 {deep}, two, three {three1}"},
        {WXK_RIGHT, "two", "one {one1, one2 {deep}, two}, three {three1}"},
    };
    wxUIActionSimulator keyboard;
    // The display sends keys to the active window only.
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    // Both windows run the whole table, eight runs in all. The casts give the braced list one
    // element type, which the loop needs.
    for (wxWindow* focus : {static_cast<wxWindow*>(tree), static_cast<wxWindow*>(editor)})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(focus == tree ? "in the tree" : "in the note");
            SCOPED_TRACE(c.key);
            OpenFixture("move-keys.xml");
            Select(Node(c.node));
            focus->SetFocus();
            // Focus may change only after some events have been handled. A key sent before that
            // would go to the other window and test the wrong path.
            ASSERT_TRUE(WaitFor([focus] { return wxWindow::FindFocus() == focus; }));
            // The old branch goes last; had the tree taken the key for its
            // own arrow, only the selection would have moved.
            AwaitedEvent<wxTreeEvent> moved(tree, wxEVT_TREE_DELETE_ITEM);
            keyboard.Char(c.key, wxMOD_ALT | wxMOD_SHIFT);
            ASSERT_TRUE(moved.Wait("the node to move"));
            EXPECT_EQ(Shown(), c.outline);
            EXPECT_EQ(SelectedLabel(), c.node);
            // A move must not pull the focus away: someone who moves the node while writing its
            // note can go on writing.
            EXPECT_EQ(wxWindow::FindFocus(), focus);
        }
}

// In the toolkit's tree a click on the label of a node that is already selected starts a rename
// after a short delay. A move within that delay must cancel it, or the edit would open on the
// moved node.
TEST_F(MoveCommands, AKeyPressedRightAfterAClickOnTheSelectedNodeStartsNoRename)
{
    wxUIActionSimulator input;
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    OpenFixture("click-then-move.xml");
    // The node must be selected before the click; a click that only selects would start no rename,
    // and the test would prove nothing.
    Select(Node("two"));
    tree->SetFocus();
    ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == tree; }));
    wxRect label;
    // The last argument asks for the label alone, so the middle of the rectangle lies on the text.
    // A click elsewhere in the row would not start a rename.
    ASSERT_TRUE(tree->GetBoundingRect(Node("two"), label, true));
    input.MouseMove(tree->ClientToScreen(label.GetPosition() + label.GetSize() / 2));
    wxYield();
    input.MouseClick();
    wxYield();
    AwaitedEvent<wxTreeEvent> moved(tree, wxEVT_TREE_DELETE_ITEM);
    // Nothing waits between the click and the key on purpose, so that the key arrives while the
    // rename is still pending.
    input.Char(WXK_DOWN, wxMOD_ALT | wxMOD_SHIFT);
    ASSERT_TRUE(moved.Wait("the node to move"));
    EXPECT_EQ(Shown(), "one {one1, one2 {deep}}, three {three1}, two");
    // Passing means that the condition stayed false for the whole wait. A single look right after
    // the move would pass even with a rename still to come.
    EXPECT_FALSE(WaitFor([this] { return tree->GetEditControl() != nullptr; }, 1500))
        << "a rename of the moved node began unasked";
}

TEST_F(MoveCommands, ADropPlacesTheDraggedBranchWhereItWasLetGo)
{
    struct Case
    {
        const char* what;
        const char* node;
        const char* target;
        DropOn where;
        const char* outline;
    };
    // Onto makes the node the last child of the target; Above and Below make it a sibling of the
    // target, under the target's parent. So "three" above one2 lands inside "one", between one1
    // and one2, and one1 below "two" comes out to the top level.
    const Case cases[] = {
        {"onto a node, as its last child", "two", "one1", DropOn::Onto,
         "one {one1 {two}, one2 {deep}}, three {three1}"},
        {"onto a node that has children", "three", "one", DropOn::Onto,
         "one {one1, one2 {deep}, three {three1}}, two"},
        {"above a row, into another parent", "three", "one2", DropOn::Above,
         "one {one1, three {three1}, one2 {deep}}, two"},
        {"below a row, out of its parent", "one1", "two", DropOn::Below,
         "one {one2 {deep}}, two, one1, three {three1}"},
        {"below a later sibling", "one", "two", DropOn::Below,
         "two, one {one1, one2 {deep}}, three {three1}"},
        {"above an earlier sibling", "three", "one", DropOn::Above,
         "three {three1}, one {one1, one2 {deep}}, two"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = OpenFixture(wxString("drop-") + c.node + ".xml");
        Select(Node(c.node));
        Type(" typed");
        const wxPoint point = DropPoint(*tree, Node(c.target), c.where);
        PressAndDrag(tree, Node(c.node), point);
        ASSERT_TRUE(tree->IsDragging());
        // Between rows a line shows the place; on a row, the row's highlight.
        EXPECT_EQ(tree->GetDropMark().has_value(), c.where != DropOn::Onto);
        LetGo(tree, point);

        EXPECT_FALSE(tree->GetDropMark().has_value());
        EXPECT_EQ(Shown(), c.outline);
        EXPECT_EQ(SelectedLabel(), c.node);
        ExpectNotesWithTheirNodes(c.node);
        EXPECT_TRUE(frame->GetTitle().StartsWith("*"));
        Command(wxID_SAVE);
        EXPECT_EQ(FileOutline(path), "ARVr:" + std::string(c.outline));
        Reopen(path);
        ExpectNotesWithTheirNodes(c.node);
    }
}

// The mark between rows is drawn over the tree; once it goes, the tree must
// show its rows as they are, not as they were when a mark was first drawn.
TEST_F(MoveCommands, TheTreeShowsItsRowsAsTheyAreOnceADragEnds)
{
    OpenFixture("drop-repaint.xml");
    tree->Update();
    // If the pixels could not be read, both pictures compared below would be empty and equal, and
    // the test would pass without checking anything.
    ASSERT_FALSE(ShownPixels(tree).empty()) << "the display cannot be read";
    struct Case
    {
        const char* what;
        const char* node;
        const char* target;
        DropOn where;
        bool marked;
        bool escape;
        const char* outline;
    };
    const char* const moved = "one {one1, three {three1}, one2 {deep}}, two";
    // The cases run in order on one document. The first puts "three" inside "one", the next two
    // must leave it there, and the last brings it back, so its outline is the fixture's own again.
    const Case cases[] = {
        {"dropped between rows", "three", "one2", DropOn::Above, true, false, moved},
        {"cancelled by Escape", "two", "one1", DropOn::Above, true, true, moved},
        {"refused in its own branch", "one", "one2", DropOn::Above, false, false, moved},
        {"dropped back", "three", "two", DropOn::Below, true, false,
         "one {one1, one2 {deep}}, two, three {three1}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxPoint point = DropPoint(*tree, Node(c.target), c.where);
        PressAndDrag(tree, Node(c.node), point);
        EXPECT_EQ(tree->GetDropMark().has_value(), c.marked);
        if (c.escape)
        {
            wxKeyEvent escape(wxEVT_KEY_DOWN);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(tree);
            // The key goes straight to the tree's handler and is dealt with before the call
            // returns, so it needs neither the active window nor the focus.
            tree->GetEventHandler()->ProcessEvent(escape);
        }
        // The button is released after Escape too, as it would be by hand; that release must not
        // drop anything.
        LetGo(tree, point);
        ASSERT_EQ(Shown(), c.outline);
        tree->Update();
        // Update paints only what the tree itself marked as out of date, so this picture shows any
        // stale rows the drag left. Refresh then invalidates the whole window, and the second
        // picture is what the first should equal.
        const std::string shown = ShownPixels(tree);
        tree->Refresh();
        tree->Update();
        // Comparing inside EXPECT_TRUE keeps the raw pixel bytes out of the failure message.
        EXPECT_TRUE(shown == ShownPixels(tree)) << "the tree shows rows it no longer has";
    }
}

TEST_F(MoveCommands, ADropThatWouldNotMoveTheNodeChangesNothing)
{
    struct Case
    {
        const char* what;
        const char* node;
        const char* target;
        DropOn where;
        bool escape;
        const char* status; // what the status bar says of it
    };
    // The escaped bytes are curly quotation marks in UTF-8, which is why the expected text goes
    // through FromUTF8 before it is compared.
    const char* const ownBranch = "Not moved: \xE2\x80\x9C"
                                  "one\xE2\x80\x9D cannot go into its own branch";
    // Only a drop into the node's own branch, the node itself included, is explained in the status
    // bar. A drop that would leave the node in place, such as "two" above "three", and a cancelled
    // drag say nothing.
    const Case cases[] = {
        {"onto a node in its own branch", "one", "deep", DropOn::Onto, false, ownBranch},
        {"between the rows of its own branch", "one", "one1", DropOn::Below, false, ownBranch},
        {"onto itself", "one2", "one2", DropOn::Onto, false,
         "Not moved: \xE2\x80\x9C"
         "one2\xE2\x80\x9D cannot go into its own branch"},
        {"right where it is", "two", "three", DropOn::Above, false, ""},
        {"cancelled by Escape", "two", "one1", DropOn::Onto, true, ""},
    };
    OpenFixture("drop-refused.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select(Node(c.node));
        const wxPoint point = DropPoint(*tree, Node(c.target), c.where);
        PressAndDrag(tree, Node(c.node), point);
        ASSERT_TRUE(tree->IsDragging());
        if (c.escape)
        {
            wxKeyEvent escape(wxEVT_KEY_DOWN);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(tree);
            tree->GetEventHandler()->ProcessEvent(escape);
        }
        EXPECT_FALSE(tree->GetDropMark().has_value());
        // Clearing the text just before the release makes sure that what is read afterwards comes
        // from this drop, not from the drag or an earlier case.
        frame->SetStatusText("", 0);
        LetGo(tree, point);
        EXPECT_FALSE(tree->IsDragging());
        EXPECT_EQ(Shown(), Unmoved);
        EXPECT_FALSE(core->IsModified());
        EXPECT_EQ(StatusText(), wxString::FromUTF8(c.status));
    }
}

// The toolkit's tree gives the first pixel line of each row to no row: there
// the line between two rows counts as the top of the row below.
TEST_F(MoveCommands, TheLineBetweenTwoRowsTakesADropAsItsNeighboursDo)
{
    struct Case
    {
        const char* what;
        int offset; // from the first pixel line of the row "two"
        const char* outline;
    };
    // The row above "two" is "deep", so one pixel up means below "deep", and "three" becomes a
    // child of one2. From the first line of "two" on, the drop is above "two" and lands at the top
    // level.
    const Case cases[] = {
        {"the bottom line of the row above", -1, "one {one1, one2 {deep, three {three1}}}, two"},
        {"the line between the rows", 0, "one {one1, one2 {deep}}, three {three1}, two"},
        {"the top quarter of the row below", 1, "one {one1, one2 {deep}}, three {three1}, two"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Adding one turns the offsets -1, 0 and 1 into 0, 1 and 2, which keeps a minus sign out
        // of the file name.
        OpenFixture(wxString("drop-line-") + std::to_string(c.offset + 1) + ".xml");
        wxRect row;
        ASSERT_TRUE(tree->GetBoundingRect(Node("two"), row));
        const wxPoint point(row.x + row.width / 2, row.y + c.offset);
        PressAndDrag(tree, Node("three"), point);
        ASSERT_TRUE(tree->IsDragging());
        EXPECT_TRUE(tree->GetDropMark().has_value());
        LetGo(tree, point);
        EXPECT_EQ(Shown(), c.outline);
    }
}

TEST_F(MoveCommands, ADragNearTheTopOrBottomEdgeScrollsTheTree)
{
    // Thirty rows, ten or so of them shown.
    OpenCopy("many-rows.xml", "drag-scroll.xml");
    frame->SetSize(500, 300);
    // The new size may take effect later. The tree must be too low for its thirty rows, or there
    // would be nothing to scroll.
    ASSERT_TRUE(WaitFor([this] { return tree->GetClientSize().y < 250; }));
    struct Case
    {
        const char* what;
        const char* shownFirst; // at the top when the drag begins; null: the end is shown
        const char* dragged;
        bool nearBottom;
        const char* scrolledTo; // at the top once it has scrolled to the end
    };
    // The first drop may move row02 but leaves row01 at the top, where the second case looks for
    // it. Dragging row01 itself would spoil that case.
    const Case cases[] = {
        {"near the bottom edge", "row01", "row02", true, nullptr},
        {"near the top edge", nullptr, "row29", false, "row01"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tree->ScrollTo(Node(c.shownFirst ? c.shownFirst : "row30"));
        PumpEvents();
        // Makes sure that the starting position was reached: row01 is at the top in the first case
        // and scrolled out of sight in the second.
        ASSERT_EQ(tree->GetItemText(tree->GetFirstVisibleItem()) == "row01",
                  c.shownFirst != nullptr);
        const int height = tree->GetClientSize().y;
        const wxPoint point(20, c.nearBottom ? height - 2 : 2);
        PressAndDrag(tree, Node(c.dragged), point);
        ASSERT_TRUE(tree->IsDragging());
        // Resting there keeps it scrolling, a row at a time, to the end.
        EXPECT_TRUE(WaitFor([&] {
            const wxTreeItemId last = tree->GetLastChild(tree->GetRootItem());
            return c.scrolledTo ? tree->GetItemText(tree->GetFirstVisibleItem()) == c.scrolledTo
                                : tree->IsVisible(last);
        }));
        LetGo(tree, point);
        EXPECT_FALSE(tree->IsDragging());
    }
}

TEST_F(MoveCommands, UndoOfAMoveIntoAClosedNodeClosesItAgain)
{
    struct Case
    {
        const char* what;
        // The steps are kept as a function because the nodes must be looked up after the case has
        // opened its document.
        std::function<void()> move;
        const char* expandedAfterMove;
        const char* expandedAfterUndo;
    };
    // A closed target opens to show the node it receives, and undo must close it again. One that
    // was open before must stay open, so undo cannot simply close the target each time.
    const Case cases[] = {
        {"move right into a closed node",
         [this] {
             tree->Collapse(Node("one"));
             Select(Node("two"));
             Command(ArveloMainFrame::ID_MOVE_RIGHT);
         },
         "one, one2", "one2"},
        {"drop onto a closed node",
         [this] {
             tree->Collapse(Node("one"));
             DragAndDrop(tree, Node("three"), Node("one"), DropOn::Onto);
         },
         "one, one2", "one2"},
        {"move right into an open node, which stays open",
         [this] {
             Select(Node("two"));
             Command(ArveloMainFrame::ID_MOVE_RIGHT);
         },
         "one, one2", "one, one2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenFixture("undo-closed.xml");
        c.move();
        const std::string moved = Shown();
        // Without a real move, the checks after undo would hold for no reason.
        ASSERT_NE(moved, Unmoved);
        EXPECT_EQ(Expanded(), c.expandedAfterMove);
        Command(ArveloMainFrame::ID_UNDO);
        EXPECT_EQ(Shown(), Unmoved);
        EXPECT_EQ(Expanded(), c.expandedAfterUndo);
        Command(ArveloMainFrame::ID_REDO);
        EXPECT_EQ(Shown(), moved);
    }
}

TEST_F(MoveCommands, AMoveThatCannotActIsDisabled)
{
    struct Case
    {
        const char* node; // null: nothing selected
        bool up, down, left, right;
    };
    // Examples: "deep" is an only child, so it can only go left; "two" has siblings on both sides
    // but no parent to leave, so only left is off.
    const Case cases[] = {
        {"one", false, true, false, false},    {"one1", false, true, true, false},
        {"one2", true, false, true, true},     {"deep", false, false, true, false},
        {"two", true, true, false, true},      {"three", true, false, false, true},
        {nullptr, false, false, false, false},
    };
    OpenFixture("move-enabled.xml");
    wxMenu* treeMenu = menu->GetTreeMenu();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.node ? c.node : "nothing selected");
        if (c.node)
            Select(Node(c.node));
        else
            tree->Unselect();
        // The items keep their old state until the update handlers run, so this has to follow each
        // change of selection.
        treeMenu->UpdateUI(frame);
        EXPECT_EQ(treeMenu->IsEnabled(ArveloMainFrame::ID_MOVE_UP), c.up);
        EXPECT_EQ(treeMenu->IsEnabled(ArveloMainFrame::ID_MOVE_DOWN), c.down);
        EXPECT_EQ(treeMenu->IsEnabled(ArveloMainFrame::ID_MOVE_LEFT), c.left);
        EXPECT_EQ(treeMenu->IsEnabled(ArveloMainFrame::ID_MOVE_RIGHT), c.right);
    }
    // Nor while a label is being edited, where the keys belong to the edit.
    Select(Node("two"));
    // "two" can move up according to the table above, so if the item is disabled now, the edit is
    // the reason.
    tree->EditLabel(Node("two"));
    ASSERT_NE(tree->GetEditControl(), nullptr);
    treeMenu->UpdateUI(frame);
    EXPECT_FALSE(treeMenu->IsEnabled(ArveloMainFrame::ID_MOVE_UP));
    // Passing true drops the edit, so the label stays as it was and no edit control is left open
    // when the test ends.
    tree->EndEditLabel(Node("two"), true);
}
