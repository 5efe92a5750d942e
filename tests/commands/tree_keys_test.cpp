// What the tree offers beyond its menu: its own keys and a right-click menu,
// and where a freshly opened document leaves the selection and the focus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/test_app.h"
#include "support/tree_file_fixture.h"
#include "support/visible_text.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The outline of move-tree.xml as opened. Cases that must change nothing expect it, and the
// right-click test waits until the tree no longer matches it.
const std::string Unchanged = "one {one1, one2 {deep}}, two, three {three1}";

/// A menu's items as "label" or "label (off)", separators as "-".
std::vector<std::string> Items(const wxMenu& menu)
{
    std::vector<std::string> items;
    for (const wxMenuItem* item : menu.GetMenuItems())
        items.push_back(item->IsSeparator()
                            ? std::string("-")
                            : Utf8(item->GetItemLabel()) + (item->IsEnabled() ? "" : " (off)"));
    return items;
}
} // namespace

// Gives the tests an active window with move-tree.xml open and its nested nodes unfolded.
class TreeKeys : public TreeFileTest
{
protected:
    // The base class has to run first, since it provides the frame and tree used here. A failed
    // ASSERT in SetUp keeps the test body from running, so no keys are sent to an inactive window.
    void SetUp() override
    {
        TreeFileTest::SetUp();
        OpenCopy("move-tree.xml", "tree-keys.xml");
        tree->Expand(Node("one"));
        tree->Expand(Node("one2"));
        // The display sends keys and clicks to the active window only.
        frame->Raise();
        ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    }
};

TEST_F(TreeKeys, OpenSelectsTheFirstNodeAndFocusesTheTree)
{
    struct Case
    {
        const char* what;
        std::function<void(const wxString&)> open;
    };
    const Case cases[] = {
        {"File > Open", [this](const wxString& path) { Reopen(path); }},
        {"a recent file", [this](const wxString&) { Command(ArveloMainFrame::ID_HISTORY_FIRST); }},
        {"a file named outside the window",
         [this](const wxString& path) { EXPECT_TRUE(frame->OpenFile(path)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = OpenCopy("move-tree.xml", "open-selects.xml");
        // Selection and focus are moved away first; otherwise the state left by OpenCopy could
        // pass for the result of the open under test.
        Select(Node("three"));
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == editor; }));
        c.open(path);
        EXPECT_EQ(SelectedLabel(), "one");
        EXPECT_TRUE(tree->IsSelected(Node("one")));
        EXPECT_EQ(editor->GetValue(), "n-one");
        // The focus may change only after further events, so it is waited for, while the selection
        // must be right as soon as the open returns.
        EXPECT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == tree; }));
    }
}

TEST_F(TreeKeys, DeleteAsksAndDeletesAndInsertInsertsAChild)
{
    struct Case
    {
        const char* what;
        int key;
        int modifiers;
        int answer; // 0: no question
        const char* outline;
        const char* selected;
    };
    const Case cases[] = {
        {"Delete, answered Yes", WXK_DELETE, wxMOD_NONE, wxID_YES,
         "one {one1}, two, three {three1}", nullptr},
        {"Delete, answered No", WXK_DELETE, wxMOD_NONE, wxID_NO, Unchanged.c_str(), "one2"},
        {"Insert, a name given", WXK_INSERT, wxMOD_NONE, wxID_OK,
         "one {one1, one2 {deep, New node}}, two, three {three1}", "New node"},
        {"Insert, cancelled", WXK_INSERT, wxMOD_NONE, wxID_CANCEL, Unchanged.c_str(), "one2"},
        {"Ctrl+Delete: the tree's own", WXK_DELETE, wxMOD_CONTROL, 0, Unchanged.c_str(), "one2"},
    };
    wxUIActionSimulator keyboard;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Opened afresh for each case, since the first one deletes "one2" and a later one adds a
        // node below it.
        OpenCopy("move-tree.xml", "tree-keys-each.xml");
        tree->Expand(Node("one"));
        Select(Node("one2"));
        tree->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == tree; }));
        // Key up comes last: once it has been seen, the key down was handled.
        AwaitedEvent<wxKeyEvent> released(tree, wxEVT_KEY_UP);
        // The key is only queued by Char and gets handled during the wait. Keeping both in one
        // action makes the dialog appear while its expectation is in force.
        const auto press = [&] {
            keyboard.Char(c.key, c.modifiers);
            released.Wait("the key to be let go");
        };
        // Delete brings up a question and Insert a name dialog. Ctrl+Delete has answer 0 and takes
        // the last branch, where no dialog is expected.
        if (c.key == WXK_DELETE && c.answer)
        {
            ShownMessage shown;
            wxTEST_DIALOG(press(), ExpectMessage(c.answer, &shown));
            EXPECT_EQ(shown.caption, "Delete node");
        }
        else if (c.answer)
        {
            wxTEST_DIALOG(press(), ExpectTextEntry(c.answer));
        }
        else
        {
            press();
        }
        EXPECT_EQ(Shown(), c.outline);
        if (c.selected)
        {
            EXPECT_EQ(SelectedLabel(), c.selected);
        }
    }
}

// Right-click on a row: the Tree menu's commands, for the node clicked.
TEST_F(TreeKeys, ARightClickOnANodeOffersTheTreeCommandsThatCanAct)
{
    struct Case
    {
        const char* node;
        std::vector<int> disabled;
        int chosen;
        const char* outline;
    };
    // "one1" is the first child, so it cannot go up or move right under a previous sibling.
    // "three" is last at the top level, so it can go neither down nor left.
    const Case cases[] = {
        {"one1",
         {ArveloMainFrame::ID_MOVE_UP, ArveloMainFrame::ID_MOVE_RIGHT},
         ArveloMainFrame::ID_MOVE_DOWN,
         "one {one2 {deep}, one1}, two, three {three1}"},
        {"three",
         {ArveloMainFrame::ID_MOVE_DOWN, ArveloMainFrame::ID_MOVE_LEFT},
         ArveloMainFrame::ID_MOVE_UP,
         "one {one1, one2 {deep}}, three {three1}, two"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.node);
        OpenCopy("move-tree.xml", "tree-menu.xml");
        tree->Expand(Node("one"));
        // Neither case clicks "two", so the click itself has to move the selection.
        Select(Node("two"));
        // The Tree menu as the menu bar shows it, each item as the node allows.
        std::vector<std::string> expected;
        for (const wxMenuItem* item : menu->GetTreeMenu()->GetMenuItems())
        {
            bool off = false;
            // Whether an item is off comes from the case's list, not from the menu bar, whose
            // items may be in another state at this moment.
            for (int id : c.disabled)
                off = off || item->GetId() == id;
            expected.push_back(item->IsSeparator()
                                   ? std::string("-")
                                   : Utf8(item->GetItemLabel()) + (off ? " (off)" : ""));
        }
        std::vector<std::string> offered;
        wxString selectedWhenShown;
        // Records the popup while it is open. Skipping the event lets other handlers see it, and
        // the menu bar's own Tree menu is ignored.
        const auto opened = [&](wxMenuEvent& event) {
            event.Skip();
            wxMenu* shown = event.GetMenu();
            if (!shown || shown == menu->GetTreeMenu())
                return;
            offered = Items(*shown);
            selectedWhenShown = SelectedLabel();
            // Chosen as a click would, once the menu is up.
            wxTheApp->CallAfter([shown, id = c.chosen] {
                if (wxMenuItem* item = shown->FindItem(id))
                    gtk_menu_item_activate(GTK_MENU_ITEM(item->GetMenuItem()));
                // Closes the popup even if the item was not found; left open, it would hold up the
                // test.
                gtk_menu_popdown(GTK_MENU(shown->m_menu));
            });
        };
        tree->Bind(wxEVT_MENU_OPEN, opened);
        wxRect row;
        ASSERT_TRUE(tree->GetBoundingRect(Node(c.node), row));
        wxUIActionSimulator mouse;
        mouse.MouseMove(
            tree->ClientToScreen(row.GetPosition() + wxPoint(row.width / 2, row.height / 2)));
        // Lets the pointer arrive on the row before the button is pressed.
        PumpEvents();
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        const bool done = WaitFor([&] { return !offered.empty() && Shown() != Unchanged; });
        // The handler refers to locals of this loop, so it is unbound before the ASSERT below,
        // which may leave the test at once.
        tree->Unbind(wxEVT_MENU_OPEN, opened);
        ASSERT_TRUE(done) << "the menu never opened, or its choice did nothing";
        // Read when the menu opened, this shows that the row was selected first and the commands
        // applied to it.
        EXPECT_EQ(selectedWhenShown, c.node);
        EXPECT_EQ(offered, expected);
        EXPECT_EQ(Shown(), c.outline);
        EXPECT_EQ(SelectedLabel(), c.node);
    }
}
