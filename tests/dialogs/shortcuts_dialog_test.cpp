/*
 * Checks the keyboard shortcuts window: its rows against the menu bar, its filter, and how it
 * opens, closes and comes back. The window is modeless, so Open issues the command and then looks
 * it up among the top-level windows. Rows are flattened to "command|key|menu" strings, which lets
 * the list and the menus be compared as plain vectors. Tests that send real key presses first wait
 * for the right window to be active and focused, because the simulated input goes wherever the
 * focus is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "dialogs/shortcuts_dialog.h"
#include "dialogs/virtual_list.h"
#include "support/event_wait.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Hidden windows are included, so a window that was closed but not destroyed is still found.
std::vector<ArveloShortcutsDialog*> ShortcutsWindows()
{
    std::vector<ArveloShortcutsDialog*> found;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<ArveloShortcutsDialog*>(window))
            found.push_back(dialog);
    return found;
}

// Each row as the list shows it: "command|key|menu".
std::vector<std::string> ListedRows(const ArveloVirtualList* list)
{
    std::vector<std::string> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        // A command without a key keeps its empty middle part, as in "Print setup...||File".
        const wxString text = list->GetItemText(row, 0) + "|" + list->GetItemText(row, 1) + "|" +
                              list->GetItemText(row, 2);
        rows.emplace_back(text.utf8_str());
    }
    return rows;
}

// Keeps the order of the list, so the filter cases check order as well as content.
std::vector<std::string> Commands(const ArveloVirtualList* list)
{
    std::vector<std::string> commands;
    for (long row = 0; row < list->GetItemCount(); ++row)
        commands.emplace_back(list->GetItemText(row, 0).utf8_str());
    return commands;
}

// The keys the tree takes itself: its menu shows them, its labels hold none.
const char* TreeOwnKey(const wxString& command)
{
    // Compared with the label after its mnemonic is stripped, so the text must match exactly, dots
    // included.
    if (command == "Insert node...")
        return "Insert";
    if (command == "Delete node")
        return "Delete";
    return "";
}
} // namespace

class Shortcuts : public FrameTest
{
protected:
    ArveloShortcutsDialog* Open()
    {
        Command(ArveloMainFrame::ID_KEYBOARD_SHORTCUTS);
        const std::vector<ArveloShortcutsDialog*> windows = ShortcutsWindows();
        // An EXPECT, since ASSERT cannot be used in a function that returns a value; callers
        // assert on the pointer before using it.
        EXPECT_EQ(windows.size(), 1u);
        return windows.empty() ? nullptr : windows.front();
    }

    // The menu bar as its labels say it, read here apart from the window:
    // the text before the tab without its mnemonic, the key after it.
    std::vector<std::string> MenuBarRows() const
    {
        std::vector<std::string> rows;
        for (size_t pos = 0; pos < menu->GetMenuCount(); ++pos)
        {
            // Submenus are not entered; an item that holds one would give a single row of its own.
            for (const wxMenuItem* item : menu->GetMenu(pos)->GetMenuItems())
            {
                // The history entries are left out by id, both ends of the range included.
                if (item->IsSeparator() || (item->GetId() >= ArveloMainFrame::ID_HISTORY_FIRST &&
                                            item->GetId() <= ArveloMainFrame::ID_HISTORY_LAST))
                    continue;
                const wxString label = item->GetItemLabel();
                // A label such as "&New\tCtrl+N" in the File menu becomes "New|Ctrl+N|File".
                const wxString command = wxMenuItem::GetLabelText(label.BeforeFirst('\t'));
                // The tree's own keys are looked up only for a label without a tab.
                const wxString key =
                    label.Contains('\t') ? label.AfterFirst('\t') : wxString(TreeOwnKey(command));
                rows.emplace_back(
                    (command + "|" + key + "|" + menu->GetMenuLabelText(pos)).utf8_str());
            }
        }
        return rows;
    }
};

TEST_F(Shortcuts, ListsEveryMenuCommandWithTheKeyAndMenuItShows)
{
    ArveloShortcutsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    const std::vector<std::string> listed = ListedRows(dialog->GetList());
    // Compares whole vectors, so a missing, extra or misplaced row fails.
    EXPECT_EQ(listed, MenuBarRows());

    // Both sides of the comparison above come from the menus, so a wrong key in a label would
    // agree with itself. These rows are written out to catch that.
    const char* const fixed[] = {
        "New|Ctrl+N|File",
        "Save|Ctrl+S|File",
        "Save as...|Ctrl+Shift+S|File",
        "Print setup...||File",
        "Exit|Ctrl+Q|File",
        "Redo|Ctrl+Shift+Z|Edit",
        "Find next|F3|Edit",
        "Find previous|Shift+F3|Edit",
        "Go to node...|Ctrl+J|Edit",
        "Insert node...|Insert|Tree",
        "Delete node|Delete|Tree",
        "Rename node|F2|Tree",
        "Move up|Alt+Shift+Up|Tree",
        "Move right|Alt+Shift+Right|Tree",
        "Duplicate node|Ctrl+D|Tree",
        "Export note...||Note",
        "Keyboard shortcuts|Ctrl+?|Help",
    };
    for (const char* row : fixed)
        EXPECT_NE(std::find(listed.begin(), listed.end(), row), listed.end()) << row;
}

TEST_F(Shortcuts, FilterNarrowsByCommandKeyOrMenuInAnyCaseAndClears)
{
    struct Case
    {
        const char* typed;
        // The commands left in the list, in its order; empty when nothing matches.
        std::vector<std::string> commands;
    };
    // "HELP" matches through the menu column and "alt+shift" through the key column, and the
    // blanks around "delete" are ignored.
    const Case cases[] = {
        // Ctrl+S begins Ctrl+Shift+… as well.
        {"ctrl+s", {"Save", "Save as...", "Redo", "Find in all notes..."}},
        {"sHiFt+F3", {"Find previous"}},
        {"alt+shift", {"Move up", "Move down", "Move left", "Move right"}},
        {"HELP", {"About...", "Keyboard shortcuts"}},
        {"  delete ", {"Delete node"}},
        {"no such command", {}},
    };
    ArveloShortcutsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Counted before any filtering; clearing the box must bring back this many rows each time.
    const long all = dialog->GetList()->GetItemCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // SetValue on a text control sends a text event, so the filter runs as it does for typing.
        dialog->GetFilterBox()->SetValue(c.typed);
        EXPECT_EQ(Commands(dialog->GetList()), c.commands);
        dialog->GetFilterBox()->Clear();
        EXPECT_EQ(dialog->GetList()->GetItemCount(), all);
    }
}

TEST_F(Shortcuts, EscapeClosesTheWindowFromTheFilterOrTheList)
{
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    // The second pass also shows that the window closed by the first can be opened again without a
    // second one appearing.
    for (int focusList = 0; focusList < 2; ++focusList)
    {
        SCOPED_TRACE(focusList ? "the list" : "the filter box");
        ArveloShortcutsDialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([dialog] { return dialog->IsActive(); }));
        // The casts give both branches one type, as pointers to two unrelated classes have none in
        // common.
        wxWindow* control = focusList ? static_cast<wxWindow*>(dialog->GetList())
                                      : static_cast<wxWindow*>(dialog->GetFilterBox());
        control->SetFocus();
        ASSERT_TRUE(WaitFor([control] { return control->HasFocus(); }));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        // The key press arrives through the event loop, so the result is waited for and not read
        // at once.
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->IsShown(); }));
    }
}

// Opened again, the one window comes back on top, read from the menus as
// they are now.
TEST_F(Shortcuts, OpeningAgainRaisesTheOneWindowWithTheMenusAsTheyAre)
{
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    ArveloShortcutsDialog* first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(WaitFor([first] { return first->IsActive(); }));

    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    // Changes the undo label while the window is open, so the next Open passes only if the rows
    // are read afresh.
    menu->ShowHistory("typing", wxString());
    EXPECT_EQ(Open(), first);
    EXPECT_TRUE(WaitFor([first] { return first->IsActive(); }));
    const std::vector<std::string> listed = ListedRows(first->GetList());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Undo typing|Ctrl+Z|Edit"), listed.end());

    // Closing only hides the window, which is why the same pointer can be checked and reopened
    // below.
    first->Close();
    ASSERT_FALSE(first->IsShown());
    EXPECT_EQ(Open(), first);
    EXPECT_TRUE(first->IsShown());
}

// Ctrl+? as the user types it, Shift and the slash key, opens the window.
TEST_F(Shortcuts, CtrlQuestionMarkOpensTheWindow)
{
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    // Puts the keyboard focus in the frame, so that its shortcut receives the key.
    tree->SetFocus();
    ASSERT_TRUE(WaitFor([this] { return tree->HasFocus(); }));
    wxUIActionSimulator().Char('/', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(WaitFor([] { return ShortcutsWindows().size() == 1; }));
}
