#include <gtest/gtest.h>

#include <string>

#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/file_outline.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "support/tree_walk.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// move-tree.xml as it stands; every node's note is "n-" and its label.
const std::string Unmoved = "one {one1, one2 {deep}}, two, three {three1}";
} // namespace

class MoveCommands : public FrameTest
{
protected:
    /// Opens a copy of move-tree.xml as a user left it: "one" and "one2" open.
    wxString OpenFixture(const wxString& name)
    {
        const wxString path = ScratchPath(name);
        WriteFileBytes(path, ReadFileBytes(ARVELO_TEST_DATA "/move-tree.xml"));
        Reopen(path);
        tree->Expand(Node("one"));
        tree->Expand(Node("one2"));
        return path;
    }

    void Reopen(const wxString& path)
    {
        core->SetModified(false);
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0));
        EXPECT_EQ(frame->GetFileName(), path);
    }

    wxTreeItemId Node(const wxString& label) const
    {
        wxTreeItemId found;
        WalkTree(*tree, tree->GetRootItem(), [&](const wxTreeItemId& item, size_t) {
            if (!found.IsOk() && tree->GetItemText(item) == label)
                found = item;
        });
        return found;
    }

    std::string Shown() const { return Outline(*tree, tree->GetRootItem(), Notes::LeftOut); }

    /// The labels of the open nodes, in the order the tree shows them.
    std::string Expanded() const
    {
        std::string open;
        WalkTree(*tree, tree->GetRootItem(), [&](const wxTreeItemId& item, size_t) {
            if (tree->IsExpanded(item))
                open += (open.empty() ? "" : ", ") + Utf8(tree->GetItemText(item));
        });
        return open;
    }

    wxString NoteOf(const wxTreeItemId& item) const
    {
        auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item));
        return data ? data->GetNote() : wxString("<none>");
    }

    wxString SelectedLabel() const
    {
        return tree->GetSelection().IsOk() ? tree->GetItemText(tree->GetSelection()) : "<none>";
    }

    /// Every node still holds its own note; the one named typed also what was typed.
    void ExpectNotesWithTheirNodes(const wxString& typed) const
    {
        WalkTree(*tree, tree->GetRootItem(), [&](const wxTreeItemId& item, size_t) {
            const wxString label = tree->GetItemText(item);
            EXPECT_EQ(NoteOf(item), "n-" + label + (label == typed ? " typed" : "")) << label;
        });
    }
};

TEST_F(MoveCommands, AMoveTakesTheBranchWithItsNotesAndKeepsWhatTheUserSees)
{
    struct Case
    {
        const char* what;
        const char* node;
        int command;
        const char* outline;
        const char* expanded;
    };
    const Case cases[] = {
        {"up among its siblings", "one2", ArveloMainFrame::ID_MOVE_UP,
         "one {one2 {deep}, one1}, two, three {three1}", "one, one2"},
        {"down among its siblings", "two", ArveloMainFrame::ID_MOVE_DOWN,
         "one {one1, one2 {deep}}, three {three1}, two", "one, one2"},
        {"a whole open branch down", "one", ArveloMainFrame::ID_MOVE_DOWN,
         "two, one {one1, one2 {deep}}, three {three1}", "one, one2"},
        {"left out of its parent, right after it", "one2", ArveloMainFrame::ID_MOVE_LEFT,
         "one {one1}, one2 {deep}, two, three {three1}", "one, one2"},
        {"right into the node above, last", "two", ArveloMainFrame::ID_MOVE_RIGHT,
         "one {one1, one2 {deep}, two}, three {three1}", "one, one2"},
        {"right into a leaf, which opens to show it", "one2", ArveloMainFrame::ID_MOVE_RIGHT,
         "one {one1 {one2 {deep}}}, two, three {three1}", "one, one1, one2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = OpenFixture(wxString("move-") + c.node + ".xml");
        Select(Node(c.node));
        // Typed, and so far only in the editor.
        Type(" typed");
        Command(c.command);

        EXPECT_EQ(Shown(), c.outline);
        EXPECT_EQ(Expanded(), c.expanded);
        EXPECT_EQ(SelectedLabel(), c.node);
        EXPECT_TRUE(tree->IsVisible(tree->GetSelection()));
        ExpectNotesWithTheirNodes(c.node);
        EXPECT_EQ(editor->GetValue(), wxString("n-") + c.node + " typed");
        EXPECT_TRUE(editor->IsModified());
        EXPECT_TRUE(editor->CanUndo()) << "the editor's history went with a reload";
        EXPECT_TRUE(core->IsModified());
        EXPECT_TRUE(frame->GetTitle().StartsWith("*"));

        Command(wxID_SAVE);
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
    const Case cases[] = {
        {"first child up", "one1", ArveloMainFrame::ID_MOVE_UP},
        {"first at the top up", "one", ArveloMainFrame::ID_MOVE_UP},
        {"last child down", "one2", ArveloMainFrame::ID_MOVE_DOWN},
        {"last at the top down", "three", ArveloMainFrame::ID_MOVE_DOWN},
        {"top level left", "two", ArveloMainFrame::ID_MOVE_LEFT},
        {"first child right", "one1", ArveloMainFrame::ID_MOVE_RIGHT},
        {"first at the top right", "one", ArveloMainFrame::ID_MOVE_RIGHT},
    };
    OpenFixture("move-nowhere.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxTreeItemId node = Node(c.node);
        Select(node);
        Command(c.command);
        EXPECT_EQ(Shown(), Unmoved);
        EXPECT_EQ(Expanded(), "one, one2");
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
    for (wxWindow* focus : {static_cast<wxWindow*>(tree), static_cast<wxWindow*>(editor)})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(focus == tree ? "in the tree" : "in the note");
            SCOPED_TRACE(c.key);
            OpenFixture("move-keys.xml");
            Select(Node(c.node));
            focus->SetFocus();
            ASSERT_TRUE(WaitFor([focus] { return wxWindow::FindFocus() == focus; }));
            // The old branch goes last; had the tree taken the key for its
            // own arrow, only the selection would have moved.
            AwaitedEvent<wxTreeEvent> moved(tree, wxEVT_TREE_DELETE_ITEM);
            keyboard.Char(c.key, wxMOD_ALT | wxMOD_SHIFT);
            ASSERT_TRUE(moved.Wait("the node to move"));
            EXPECT_EQ(Shown(), c.outline);
            EXPECT_EQ(SelectedLabel(), c.node);
            EXPECT_EQ(wxWindow::FindFocus(), focus);
        }
}
