/*
 * Opens the dialog that jumps to a node by its name, over a small tree built in the fixture, and
 * checks the ranked list, the choice by Enter and the way out by Escape. The dialog is modal, so
 * the command that opens it does not return until it closes. The list test therefore hands its
 * checks to a dialog hook, while the keyboard tests queue their typing beforehand and let the
 * dialog's own event loop run it. A timer ends a dialog that the key failed to close, so that a
 * failure does not hang the run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include "app/main_frame.h"
#include "dialogs/go_to_node_dialog.h"
#include "dialogs/virtual_list.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Each listed node as "name|path".
std::vector<std::string> Listed(const ArveloVirtualList* list)
{
    std::vector<std::string> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.emplace_back((list->GetItemText(row, 0) + "|" + list->GetItemText(row, 1)).utf8_str());
    return rows;
}
} // namespace

class GoToNode : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Garden { Roses { Old roses }, Rose garden }, Kitchen { Rosemary }
        const wxTreeItemId garden = Add(tree->GetRootItem(), "Garden");
        Add(Add(garden, "Roses"), "Old roses");
        Add(garden, "Rose garden");
        kitchen = Add(tree->GetRootItem(), "Kitchen");
        Add(kitchen, "Rosemary");
    }

    wxTreeItemId Add(const wxTreeItemId& parent, const char* name)
    {
        return tree->AddNode(parent, name, false);
    }

    // Kept for the Escape test, which selects this node and expects it to be selected still.
    wxTreeItemId kitchen;
};

TEST_F(GoToNode, ListsMatchingNodesBestFirstWithTheirPaths)
{
    struct Case
    {
        const char* typed;
        std::vector<std::string> listed;
    };
    // Names that begin with "rose" come before "Old roses", where it stands later. "GARDEN rose"
    // shows that case and word order do not matter, and that the words must be in the name itself:
    // Roses has Garden only in its path and is not listed.
    const std::vector<Case> cases = {
        {"rose",
         {"Roses|Garden", "Rosemary|Kitchen", "Rose garden|Garden", "Old roses|Garden / Roses"}},
        {"GARDEN rose", {"Rose garden|Garden"}},
        {"mary", {"Rosemary|Kitchen"}},
        {"tulip", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_GO_TO_NODE),
                      ExpectDialog<ArveloGoToNodeDialog>(wxID_CANCEL, [&](ArveloGoToNodeDialog* d) {
                          // SetValue sends the text event that refreshes the list, as typing
                          // would, so the matches can be read right after it. ChangeValue would
                          // leave the list as it was.
                          d->GetQueryBox()->SetValue(c.typed);
                          EXPECT_EQ(Listed(d->GetMatches()), c.listed);
                      }));
    }
}

TEST_F(GoToNode, CtrlJTypeEnterSelectsTheNodeShownInTheTree)
{
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    tree->SetFocus();
    // The modal loop has to run for real here, as the simulated keys are delivered through it.
    ShownForReal<ArveloGoToNodeDialog> real;
    bool timedOut = false;
    // Should Enter not close it, the dialog is closed anyway and the test fails.
    wxTimer guard;
    // Timer events are handled inside the modal loop too, so this can end a dialog that is stuck.
    // IsModal is checked because EndModal may only be called on a dialog shown modally.
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<ArveloGoToNodeDialog*>(window);
                dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
    });
    guard.StartOnce(10000);
    // Queued before the shortcut is sent, since that call blocks until the dialog has closed. The
    // dialog's loop then runs it.
    wxTheApp->CallAfter([] {
        ArveloGoToNodeDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<ArveloGoToNodeDialog*>(window))
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
        EXPECT_TRUE(dialog->GetQueryBox()->HasFocus());
        wxUIActionSimulator keyboard;
        keyboard.Text("old ros");
        // Keys arrive one by one, so the list is read only when the whole text is there. If it
        // never is, the check of the list fails.
        WaitFor([&] { return dialog->GetQueryBox()->GetValue() == "old ros"; });
        EXPECT_EQ(Listed(dialog->GetMatches()),
                  std::vector<std::string>{"Old roses|Garden / Roses"});
        keyboard.Char(WXK_RETURN);
    });
    // GTK's own lookup of the window's keys, as a key press would run it.
    EXPECT_TRUE(
        gtk_accel_groups_activate(G_OBJECT(frame->GetHandle()), GDK_KEY_j, GDK_CONTROL_MASK));
    ASSERT_TRUE(WaitFor([this] { return tree->GetItemText(tree->GetSelection()) == "Old roses"; }));
    guard.Stop();
    EXPECT_FALSE(timedOut) << "Enter did not close the dialog";
    // Old roses lies two levels below Garden, so its parents must have been expanded for it to be
    // in sight.
    EXPECT_TRUE(tree->IsVisible(tree->GetSelection()));
}

// Escape leaves the dialog wherever its focus is, choosing nothing, as it
// leaves every GTK dialog.
TEST_F(GoToNode, EscapeClosesItAndChoosesNothing)
{
    struct Case
    {
        const char* focus;
        std::function<wxWindow*(ArveloGoToNodeDialog*)> control;
    };
    const Case cases[] = {
        {"the query box", [](ArveloGoToNodeDialog* d) { return d->GetQueryBox(); }},
        {"the list", [](ArveloGoToNodeDialog* d) { return d->GetMatches(); }},
    };
    // A node that "rose" does not match, so that a choice made by mistake would show as a changed
    // selection.
    Select(kitchen);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.focus);
        frame->Raise();
        ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
        ShownForReal<ArveloGoToNodeDialog> real;
        bool timedOut = false;
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            timedOut = true;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<ArveloGoToNodeDialog*>(window);
                    dialog && dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
        });
        guard.StartOnce(10000);
        // Capturing the locals by reference works because Command below returns only after the
        // dialog, and with it this typing, is done.
        wxTheApp->CallAfter([&] {
            ArveloGoToNodeDialog* dialog = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<ArveloGoToNodeDialog*>(window))
                    dialog = found;
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(WaitFor(
                [&] { return dialog->IsShownOnScreen() && dialog->GetQueryBox()->HasFocus(); }));
            wxUIActionSimulator keyboard;
            keyboard.Text("rose");
            // With four matches listed there is something Escape could wrongly choose. The wait
            // also ensures the typing is over before the focus moves.
            ASSERT_TRUE(WaitFor([&] { return dialog->GetMatches()->GetItemCount() == 4; }));
            wxWindow* control = c.control(dialog);
            control->SetFocus();
            ASSERT_TRUE(WaitFor([&] { return control->HasFocus(); }));
            keyboard.Char(WXK_ESCAPE);
        });
        Command(ArveloMainFrame::ID_GO_TO_NODE);
        // Stopped before the result is read, so that the timer cannot fire later and set the flag
        // for a dialog that closed in time.
        guard.Stop();
        EXPECT_FALSE(timedOut) << "Escape did not close the dialog";
        EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Kitchen");
    }
}
