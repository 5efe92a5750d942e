/*
 * Runs the tree's node commands on a live frame, answers the dialogs they open and compares the
 * result with a one-line outline such as "b, c {z, y {2, 1}}, a", where braces hold a node's
 * children. The fixture fills the tree through the control itself, which leaves the document
 * unmodified, so a modified flag seen afterwards comes from the command under test. Table-driven
 * tests run their cases in one frame, and where a case changes the tree it begins with a new
 * document. Saved files are read back as outlines too, headed by the root's label and a colon.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/file_outline.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/gzip.h"
#include "support/outline.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
const char DeleteQuestion[] = "This will delete the current node and his children.\nAre you sure?";
const char RootQuestion[] = "Invalid selection. Use root node?";

// Two invalid ids compare equal, so without the IsOk check an invalid item would count as selected
// in a tree that has no selection.
bool IsSelected(ArveloTreeCtrl* tree, const wxTreeItemId& item)
{
    return tree->GetSelection().IsOk() && tree->GetSelection() == item;
}
} // namespace

// Helpers that build and search the tree by label. An id stays usable only as long as its item
// exists, so tests that call NewDocument in a loop fetch their ids again for each case.
class TreeCommands : public FrameTest
{
protected:
    wxTreeItemId Root() const { return tree->GetRootItem(); }
    // Returning the new id lets the caller go on building below it, as AddUnsortedTree does with
    // "c" and "y".
    wxTreeItemId Add(const wxTreeItemId& parent, const char* name)
    {
        return tree->AddNode(parent, name, false);
    }

    /// Top-level "b", "c", "a"; "c" holds "z", "y" and "y" holds "2", "1".
    void AddUnsortedTree()
    {
        // None of the three levels is in label order, so a sort shows up on whichever level it
        // touched.
        Add(Root(), "b");
        wxTreeItemId c = Add(Root(), "c");
        Add(Root(), "a");
        Add(c, "z");
        wxTreeItemId y = Add(c, "y");
        Add(y, "2");
        Add(y, "1");
    }

    // Looks at direct children only and returns the first match, or an invalid id when there is
    // none. "y" is therefore found under "c" but not under the root.
    wxTreeItemId Find(const wxTreeItemId& parent, const wxString& label) const
    {
        // The cookie holds the position of the walk, so the same variable has to go to both
        // GetFirstChild and GetNextChild.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
             child = tree->GetNextChild(parent, cookie))
            if (tree->GetItemText(child) == label)
                return child;
        return wxTreeItemId();
    }

    /// Saves the whole document under a file name, as Save as does.
    void BindTo(const wxString& path)
    {
        wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(path, 0));
        // A failed ASSERT returns from this helper only; the test that called it runs on.
        ASSERT_EQ(frame->GetFileName(), path);
    }
};

// The selection decides the parent: with "parent" selected, "second" lands after "child" inside
// it, and with nothing selected the node lands after "parent" at the top level. The text is taken
// as typed, blanks and markup characters included.
TEST_F(TreeCommands, InsertNodeAsksForANameAndAppendsALastChild)
{
    struct Case
    {
        const char* what;
        bool underNode;      // with the node "parent" selected, else nothing selected
        const char* entered; // null: the offered text is kept
        const char* outline;
    };
    const Case cases[] = {
        {"offered name, nothing selected", false, nullptr, "parent {child}, New node"},
        {"typed name under a node", true, "second", "parent {child, second}"},
        {"blanks around a name, kept as typed", true, " a ", "parent {child,  a }"},
        {"no valid XML name", false, "1 <&> \"%s\"", "parent {child}, 1 <&> \"%s\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops the nodes and the modified flag of the case before, either of which would spoil
        // the checks below.
        core->NewDocument();
        wxTreeItemId parent = Add(Root(), "parent");
        Add(parent, "child");
        if (c.underNode)
            Select(parent);
        // The expectation gets a pointer to this string, so it has to outlive the dialog. It stays
        // empty when the offered name is kept, which the last check of the loop relies on.
        const wxString entered = c.entered ? wxString(c.entered) : wxString();
        wxString offered, message, caption;
        wxTEST_DIALOG(
            Command(ArveloMainFrame::ID_INSERT_NODE),
            ExpectTextEntry(wxID_OK, c.entered ? &entered : nullptr, &offered, &message, &caption));

        EXPECT_EQ(offered, "New node");
        EXPECT_EQ(message, "Please enter the node name:");
        EXPECT_EQ(caption, "Insert node");
        EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), c.outline);
        EXPECT_TRUE(core->IsModified());
        // Appending means the new node is the last child of whichever parent the selection chose.
        wxTreeItemId added = tree->GetLastChild(c.underNode ? parent : Root());
        // A fresh node carries no note object.
        EXPECT_EQ(tree->GetItemData(added), nullptr);
        // The four wxTreeItemIcon states run from 0 to 3, and the image index set for a state
        // equals its number.
        for (int state = 0; state < 4; ++state)
            EXPECT_EQ(tree->GetItemImage(added, static_cast<wxTreeItemIcon>(state)), state);
        // Shown and selected, its closed parent opened.
        EXPECT_TRUE(IsSelected(tree, added));
        // "parent" opens only when the new node went inside it. In the cases with nothing selected
        // the new node is its sibling, and it stays closed.
        EXPECT_EQ(tree->IsExpanded(parent), c.underNode);
        EXPECT_EQ(tree->GetItemText(tree->GetSelection()), entered.empty() ? "New node" : entered);
    }
}

// With "z" selected the new node goes between "z" and "y", not to the end of "c". With nothing
// selected the current node is the root, which has no siblings, so the node is appended at the top
// level instead.
TEST_F(TreeCommands, InsertSiblingAsksAsInsertNodeAndPlacesTheNodeRightAfter)
{
    struct Case
    {
        const char* what;
        const char* selected; // null: nothing selected
        const char* outline;
    };
    const Case cases[] = {
        {"a child with a sibling after it", "z", "b, c {z, sibling, y {2, 1}}, a"},
        {"a last child", "y", "b, c {z, y {2, 1}, sibling}, a"},
        {"a top-level node", "b", "b, sibling, c {z, y {2, 1}}, a"},
        {"nothing selected: last at the top, as Insert node", nullptr,
         "b, c {z, y {2, 1}}, a, sibling"},
    };
    // The cases save over one file. Their outlines all differ, so content left from the case
    // before would fail the comparison.
    const wxString path = ScratchPath("tree-sibling.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        core->NewDocument();
        AddUnsortedTree();
        const wxTreeItemId parent = Find(Root(), "c");
        tree->Expand(parent);
        wxTreeItemId selected;
        if (c.selected)
        {
            // Find does not descend, so the label is tried at the top level first and then under
            // "c": "b" is met by the first lookup, "z" and "y" by the second.
            selected = Find(Root(), c.selected).IsOk() ? Find(Root(), c.selected)
                                                       : Find(parent, c.selected);
            Select(selected);
        }
        // GetCurrentNode answers with the root when no node is selected; the last case depends on
        // that.
        ASSERT_EQ(tree->GetCurrentNode(), c.selected ? selected : Root());
        const wxString name = "sibling";
        wxString offered, message, caption;
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_SIBLING),
                      ExpectTextEntry(wxID_OK, &name, &offered, &message, &caption));

        EXPECT_EQ(offered, "New node");
        EXPECT_EQ(message, "Please enter the node name:");
        EXPECT_EQ(caption, "Insert node");
        EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), c.outline);
        EXPECT_TRUE(core->IsModified());
        // Without a selected node there is no item to step on from, so the last case looks at the
        // end of the top level.
        const wxTreeItemId added =
            c.selected ? tree->GetNextSibling(selected) : tree->GetLastChild(Root());
        EXPECT_EQ(tree->GetItemText(added), name);
        EXPECT_TRUE(IsSelected(tree, added));
        BindTo(path);
        // The saved order must match the tree's, for instance "ARVr:b, sibling, c {z, y {2, 1}},
        // a" for the case with "b" selected.
        EXPECT_EQ(FileOutline(path), "ARVr:" + std::string(c.outline));
    }
}

// The cancelled case carries a usable name, which shows that the button decides and not the text.
// The two blank names are confirmed with OK and are refused with a message.
TEST_F(TreeCommands, InsertSiblingCancelledOrOfABlankNameAddsNothing)
{
    struct Case
    {
        int answer;
        const char* name;
        const char* message; // null: no message
    };
    const Case cases[] = {{wxID_CANCEL, "sibling", nullptr},
                          {wxID_OK, "", "Invalid node name"},
                          {wxID_OK, "  ", "Invalid node name"}};
    // One tree serves the three cases because none of them may change it; a node added by one
    // would also show in the outline of the next.
    Add(Root(), "only");
    Select(Find(Root(), "only"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"").append(c.name).append("\""));
        const wxString name = c.name;
        ShownMessage shown;
        // The dialogs have to be listed exactly as they appear, since a missing or an extra one
        // fails the test. Cancelling brings up one dialog, a blank name two.
        if (c.message)
        {
            wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_SIBLING),
                          ExpectTextEntry(c.answer, &name), ExpectMessage(wxID_OK, &shown));
        }
        else
        {
            wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_SIBLING),
                          ExpectTextEntry(c.answer, &name));
        }
        // When no message is expected, nothing fills the record and its text stays empty.
        EXPECT_EQ(shown.message, wxString(c.message ? c.message : ""));
        EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "only");
        EXPECT_FALSE(core->IsModified());
    }
}

TEST_F(TreeCommands, InsertNodeOffersOkAndCancelOnly)
{
    // The buttons can be looked up only while the dialog is open, so the checks run inside the
    // expectation. Answering Cancel then leaves the tree as it was.
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE),
                  ExpectDialog<wxTextEntryDialog>(wxID_CANCEL, [](wxTextEntryDialog* dialog) {
                      EXPECT_NE(dialog->FindWindow(wxID_OK), nullptr);
                      EXPECT_NE(dialog->FindWindow(wxID_CANCEL), nullptr);
                      EXPECT_EQ(dialog->FindWindow(wxID_YES), nullptr);
                      EXPECT_EQ(dialog->FindWindow(wxID_HELP), nullptr);
                      EXPECT_EQ(dialog->GetParent(), wxTheApp->GetTopWindow());
                  }));
}

TEST_F(TreeCommands, InsertNodeCancelledOrEmptiedAddsNothing)
{
    Add(Root(), "only");
    // A pointer to an empty string clears the field, whereas a null pointer would keep the offered
    // name, which is valid.
    const wxString emptied;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE), ExpectTextEntry(wxID_CANCEL));
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "only");
    EXPECT_FALSE(core->IsModified());

    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE), ExpectTextEntry(wxID_OK, &emptied),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "Invalid node name");
    EXPECT_EQ(shown.caption, "Information");
    EXPECT_EQ(shown.parent, frame);
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "only");
    EXPECT_FALSE(core->IsModified());
}

// Both ways of naming a node must agree: spaces and tabs alone are refused, while " a " passes and
// keeps its blanks. Each case first inserts a node of that name and then gives the same name to
// "old".
TEST_F(TreeCommands, ANameOfBlanksOnlyIsRefusedByInsertAndByRenameInPlace)
{
    struct Case
    {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"", false}, {"   ", false}, {"\t", false}, {" \t ", false}, {" a ", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"").append(c.name).append("\""));
        core->NewDocument();
        const wxTreeItemId old = Add(Root(), "old");
        const wxString name = c.name;

        ShownMessage shown;
        if (c.accepted)
        {
            wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE),
                          ExpectTextEntry(wxID_OK, &name));
        }
        else
        {
            wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE), ExpectTextEntry(wxID_OK, &name),
                          ExpectMessage(wxID_OK, &shown));
        }
        EXPECT_EQ(shown.message, wxString(c.accepted ? "" : "Invalid node name"));
        EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut),
                  c.accepted ? "old, " + std::string(c.name) : "old");
        EXPECT_EQ(core->IsModified(), c.accepted);

        // An accepted insert has just set the flag. Clearing it makes the check at the end speak
        // for the rename alone.
        core->SetModified(false);
        tree->EditLabel(old);
        ASSERT_NE(tree->GetEditControl(), nullptr);
        tree->GetEditControl()->SetValue(name);
        // The listener has to exist before the edit is ended, or the event could pass unseen.
        AwaitedEvent<wxTreeEvent> ended(tree, wxEVT_TREE_END_LABEL_EDIT);
        // False means the changes are not discarded, so the new text goes through the same
        // acceptance as after Enter.
        tree->EndEditLabel(old, false);
        ended.Wait("the end of the label edit");
        // A refused name leaves the old label in place and the document unmodified.
        EXPECT_EQ(tree->GetItemText(old), c.accepted ? name : wxString("old"));
        EXPECT_EQ(core->IsModified(), c.accepted);
    }
}

// Renaming has to start from the tree, from the note and from the menu, and real key strokes are
// used so that the way a key travels to the command is covered as well.
TEST_F(TreeCommands, F2OrRenameNodeRenamesTheSelectedNodeInPlace)
{
    struct Case
    {
        const char* what;
        std::function<void()> start;
        bool escape;  // Escape instead of a new name and Enter
        bool f2Again; // F2 pressed again halfway through the new name
    };
    wxUIActionSimulator keyboard;
    // Builds a start action for one window. The returned function keeps a reference to the
    // simulator, which therefore has to be declared before the cases and outlive them.
    auto f2In = [this, &keyboard](wxWindow* focus) {
        return [focus, &keyboard] {
            focus->SetFocus();
            keyboard.Char(WXK_F2);
        };
    };
    const Case cases[] = {
        {"F2 in the tree", f2In(tree), false, false},
        {"F2 in the note", f2In(editor), false, false},
        {"the menu item", [this] { Command(ArveloMainFrame::ID_RENAME_NODE); }, false, false},
        {"F2, then Escape", f2In(tree), true, false},
        {"F2 again while typing", f2In(tree), false, true},
    };
    // The display sends keys to the active window only.
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        core->NewDocument();
        Add(Root(), "first");
        const wxTreeItemId second = Add(Root(), "second");
        Select(second);
        ASSERT_FALSE(tree->m_modified);

        // Counts only an edit that begins on "second"; an edit of another node would let the wait
        // run out. It is set up before the start action so that an immediate event is caught.
        AwaitedEvent<wxTreeEvent> begun(
            tree, wxEVT_TREE_BEGIN_LABEL_EDIT,
            [&](const wxTreeEvent& e) { return e.GetItem() == second; });
        c.start();
        ASSERT_TRUE(begun.Wait("the label edit to begin"));
        ASSERT_NE(tree->GetEditControl(), nullptr);
        AwaitedEvent<wxTreeEvent> ended(tree, wxEVT_TREE_END_LABEL_EDIT);
        if (c.escape)
        {
            keyboard.Char(WXK_ESCAPE);
        }
        else
        {
            // The whole old name is selected: typing replaces it.
            keyboard.Text("ren");
            // The second F2 must neither restart the edit nor select the text again: "ren" and
            // "amed" have to join to "renamed". A new selection here would leave just "amed".
            if (c.f2Again)
                keyboard.Char(WXK_F2);
            keyboard.Text("amed");
            keyboard.Char(WXK_RETURN);
        }
        // Keys reach the window through the event loop, so the label is settled only once the end
        // event has been seen.
        ASSERT_TRUE(ended.Wait("the end of the label edit"));
        EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut),
                  c.escape ? "first, second" : "first, renamed");
        EXPECT_EQ(core->IsModified(), !c.escape);
        if (!c.escape)
        {
            // Exit asks its question because the rename counts as an unsaved change. The answer No
            // keeps the frame open, which the next case needs.
            wxTEST_DIALOG(Command(wxID_EXIT), ExpectMessage(wxID_NO));
        }
    }
}

TEST_F(TreeCommands, RenameNodeWithNothingSelectedReportsAnInvalidSelection)
{
    Add(Root(), "one");
    // The root stands in as current node here, and it must not be offered for renaming.
    ASSERT_EQ(tree->GetCurrentNode(), Root());
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_RENAME_NODE), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "Invalid selection");
    EXPECT_EQ(shown.caption, "Information");
    EXPECT_EQ(tree->GetEditControl(), nullptr);
    EXPECT_FALSE(core->IsModified());
}

// Clear takes the root away too, unlike a new document, which keeps an empty one. With no parent
// to insert under, the command must stop before it asks for a name.
TEST_F(TreeCommands, InsertNodeWithoutAnyRootReportsAnInvalidTree)
{
    tree->Clear();
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "Invalid tree");
    EXPECT_EQ(shown.caption, "Information");
    EXPECT_FALSE(core->IsModified());
}

TEST_F(TreeCommands, CommandsOnAnEmptyTreeReportEmptyTreeAndAskNothing)
{
    // Insert node is not in this list, because on an empty tree it opens its name dialog as usual.
    for (int id : {ArveloMainFrame::ID_DELETE_NODE, ArveloMainFrame::ID_SORT_CHILDREN,
                   ArveloMainFrame::ID_SAVE_SUB_TREE, ArveloMainFrame::ID_RENAME_NODE})
    {
        SCOPED_TRACE(id);
        ShownMessage shown;
        wxTEST_DIALOG(Command(id), ExpectMessage(wxID_OK, &shown));
        EXPECT_EQ(shown.message, "Empty tree!");
        EXPECT_EQ(shown.caption, "Information");
        // One message and no other dialog: deleting asks no question, and saving opens no file
        // dialog.
        EXPECT_EQ(shown.count, 1);
        EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
        EXPECT_FALSE(core->IsModified());
    }
}

TEST_F(TreeCommands, DeleteNodeAnsweredNoChangesNothing)
{
    AddUnsortedTree();
    Select(Find(Root(), "c"));
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_NO, &shown));
    EXPECT_EQ(shown.message, DeleteQuestion);
    EXPECT_EQ(shown.caption, "Delete node");
    // The mask also holds wxCANCEL and wxNO_DEFAULT, so the comparison proves that neither is set;
    // other style bits are ignored.
    EXPECT_EQ(shown.style & (wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_MASK),
              wxYES_NO | wxICON_EXCLAMATION);
    EXPECT_EQ(shown.parent, frame);
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "b, c {z, y {2, 1}}, a");
    EXPECT_FALSE(core->IsModified());
}

TEST_F(TreeCommands, DeleteNodeAnsweredYesRemovesTheWholeSubTree)
{
    AddUnsortedTree();
    wxTreeItemId c = Find(Root(), "c");
    // A note two levels below the root checks that nodes with data go along with their parent. The
    // tree owns the data object from here on and frees it with the item.
    tree->SetItemData(Find(c, "y"), new ArveloTreeItemData("note below"));
    Select(c);
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES, &shown));
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "b, a");
    // Of seven nodes "c", "z", "y", "2" and "1" are gone, which leaves 2. The hidden root is not
    // counted.
    EXPECT_EQ(tree->GetCount(), 2u);
    EXPECT_TRUE(core->IsModified());
}

// Without a selection the command falls back to the root, so a second question follows the first,
// and both need a Yes before anything is removed.
TEST_F(TreeCommands, DeleteWithNothingSelectedEmptiesTheDocumentButKeepsItsFile)
{
    AddUnsortedTree();
    const wxString path = ScratchPath("tree-bound.xml");
    BindTo(path);
    // No node of the user's is selected (the toolkit may hold its hidden root).
    ASSERT_EQ(tree->GetCurrentNode(), Root());

    // Declining the second question keeps everything.
    ShownMessage first, second;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES, &first),
                  ExpectMessage(wxID_NO, &second));
    EXPECT_EQ(first.message, DeleteQuestion);
    EXPECT_EQ(second.message, RootQuestion);
    EXPECT_EQ(second.caption, "Delete node");
    EXPECT_EQ(second.style & (wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_MASK),
              wxYES_NO | wxICON_EXCLAMATION);
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "b, c {z, y {2, 1}}, a");
    // Saving in BindTo cleared the flag, and a declined question must not set it again.
    EXPECT_FALSE(core->IsModified());

    wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES),
                  ExpectMessage(wxID_YES));
    EXPECT_EQ(tree->GetCount(), 0u);
    // Emptying the document leaves a root behind, so nodes can be inserted again afterwards.
    ASSERT_TRUE(Root().IsOk());
    EXPECT_EQ(tree->GetItemText(Root()), "ARVr");
    EXPECT_TRUE(core->IsModified());
    // The document stays bound to its file and file type, although its content is gone.
    EXPECT_EQ(frame->GetFileName(), path);
    EXPECT_EQ(frame->GetFileType(), 0);

    // So Save now writes the empty document over that file.
    Command(wxID_SAVE);
    EXPECT_EQ(FileOutline(path), "ARVr:");
}

// Sorting touches only the direct children of the current node. The first run turns "b, c, a" into
// "a, b, c" and leaves "z, y" alone; the second, with "c" selected, turns those into "y, z" and
// leaves "2, 1".
TEST_F(TreeCommands, SortChildrenOrdersOneLevelByLabel)
{
    AddUnsortedTree();
    core->SetModified(false);
    Command(ArveloMainFrame::ID_SORT_CHILDREN);
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "a, b, c {z, y {2, 1}}");
    EXPECT_EQ(StatusText(), "<SortChildren> ");
    EXPECT_TRUE(core->IsModified());

    // Cleared again so that the second sort has to set the flag itself.
    core->SetModified(false);
    Select(Find(Root(), "c"));
    Command(ArveloMainFrame::ID_SORT_CHILDREN);
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "a, b, c {y {2, 1}, z}");
    EXPECT_TRUE(core->IsModified());
}

// A node without children has nothing to reorder, so the status line is written but the document
// must not count as changed.
TEST_F(TreeCommands, SortChildrenOfALeafOnlyWritesTheStatusLine)
{
    AddUnsortedTree();
    Select(Find(Root(), "b"));
    Command(ArveloMainFrame::ID_SORT_CHILDREN);
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "b, c {z, y {2, 1}}, a");
    EXPECT_EQ(StatusText(), "<SortChildren> ");
    EXPECT_FALSE(core->IsModified());
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(TreeCommands, SaveSubTreeAsksForAFileToSaveIn)
{
    AddUnsortedTree();
    Select(Find(Root(), "a"));
    const wxString path = ScratchPath("tree-leaf.xml");
    wxString message;
    long style = 0;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_SAVE_SUB_TREE),
                  ExpectFile(path, 0, wxID_OK, &message, &style));
    EXPECT_EQ(message, "Save sub tree");
    // wxFD_OPEN is in the mask only to show that it is absent. The overwrite prompt makes the
    // dialog itself ask before an existing file is replaced.
    EXPECT_EQ(style & (wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR | wxFD_OPEN),
              wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
    EXPECT_EQ(StatusText(), "<SaveSubTree> " + path);
}

TEST_F(TreeCommands, SaveSubTreeOffersTheDocumentFilters)
{
    AddUnsortedTree();
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_SAVE_SUB_TREE),
                  ExpectDialog<wxFileDialog>(wxID_CANCEL, [this](wxFileDialog* dialog) {
                      EXPECT_EQ(dialog->GetWildcard(), frame->GetWildcard());
                      // No folder for a new document, and no node selected
                      // to name the copy after.
                      EXPECT_EQ(dialog->GetDirectory(), "");
                      EXPECT_EQ(dialog->GetFilename(), "Untitled");
                      EXPECT_EQ(dialog->GetParent(), frame);
                  }));
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
}

TEST_F(TreeCommands, SaveSubTreeStartsWithTheSelectedNodeAndLeavesTheDocumentAlone)
{
    struct Case
    {
        const char* what;
        const char* selected; // null: nothing selected
        const char* outline;
    };
    // The case without a selection has to come first, because nothing in the loop clears the
    // selection that a later case makes.
    const Case cases[] = {
        {"nothing selected: the whole document", nullptr, "ARVr:b, c {z, y {2, 1}}, a"},
        {"a node: itself and all below it", "c", "ARVr:c {z, y {2, 1}}"},
        {"a leaf: that one node", "a", "ARVr:a"},
    };
    AddUnsortedTree();
    const wxString bound = ScratchPath("tree-document.xml");
    BindTo(bound);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.selected)
            Select(Find(Root(), c.selected));
        // Raises the tree's flag and, by typing, the editor's, so the checks below can tell that
        // writing a copy resets neither.
        tree->m_modified = true;
        Type(" edit");
        // A file of its own for each case, such as tree-sub-all.xml and tree-sub-c.xml, lets the
        // history check tell this save from the previous one.
        const wxString path =
            ScratchPath(wxString("tree-sub-") + (c.selected ? c.selected : "all") + ".xml");
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_SAVE_SUB_TREE), ExpectFile(path, 0));

        EXPECT_EQ(FileOutline(path), c.outline);
        EXPECT_EQ(StatusText(), "<SaveSubTree> " + path);
        // The copy enters the file history, but the document keeps its own name and type, so a
        // later Save still goes to the bound file.
        EXPECT_EQ(frame->GetFileName(), bound);
        EXPECT_EQ(frame->GetFileType(), 0);
        EXPECT_TRUE(core->IsModified());
        EXPECT_TRUE(editor->IsModified());
        EXPECT_EQ(menu->GetHistory().Last(), path);
    }
}

TEST_F(TreeCommands, SavedSubTreeOpensWithTheSelectedNodeAndItsNoteAtTheTop)
{
    struct Case
    {
        const char* what;
        const char* selected;
        const char* outline;
    };
    const Case cases[] = {
        {"a node with children", "Work",
         "Work=\"Work note: meeting Monday\" {Plans=\"Q3\" {Detail}}"},
        {"a leaf", "Home", "Home=\"Water the plants\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        core->NewDocument();
        wxTreeItemId work = Add(Root(), "Work");
        wxTreeItemId plans = Add(work, "Plans");
        tree->SetItemData(plans, new ArveloTreeItemData("Q3"));
        Add(plans, "Detail");
        Add(Root(), "Home");
        // The note is still in the editor, typed but not yet stored.
        Select(Find(Root(), c.selected));
        // The wxString makes this a comparison of text; two plain char pointers would be compared
        // by address.
        Type(c.selected == wxString("Work") ? "Work note: meeting Monday" : "Water the plants");
        const wxString path = ScratchPath(wxString("tree-branch-") + c.selected + ".xml");
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_SAVE_SUB_TREE), ExpectFile(path, 0));

        // Saving a copy leaves the document modified, so Open first asks about the unsaved changes
        // and only then for the file.
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_YES), ExpectFile(path, 0));
        ASSERT_EQ(frame->GetFileName(), path);
        // The chosen node is now the only one at the top level, with the typed note stored and the
        // notes further down, like "Q3", kept.
        EXPECT_EQ(Outline(*tree, Root()), c.outline);
    }
}

TEST_F(TreeCommands, SaveSubTreeCompressedKeepsTheDocumentsFileType)
{
    AddUnsortedTree();
    const wxString path = ScratchPath("tree-sub.xml.gz");
    // Filter index 1 selects the compressed format for this copy alone; the document's type must
    // stay 0 and its name empty.
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_SAVE_SUB_TREE), ExpectFile(path, 1));
    EXPECT_TRUE(IsGzip(ReadFileBytes(path)));
    EXPECT_EQ(FileOutline(path), "ARVr:b, c {z, y {2, 1}}, a");
    EXPECT_EQ(frame->GetFileType(), 0);
    EXPECT_EQ(frame->GetFileName(), "");
}

TEST_F(TreeCommands, SaveSubTreeCancelledOrFailingWritesNoStatus)
{
    AddUnsortedTree();
    const wxString path = ScratchPath("tree-cancelled.xml");
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_SAVE_SUB_TREE), ExpectFile(path, 0, wxID_CANCEL));
    // The dialog had a path filled in, so only the Cancel answer keeps the file from being
    // written.
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");

    // A folder in the way of the file makes the save fail.
    const wxString unreachable = ScratchPath("tree-taken.xml");
    ASSERT_TRUE(wxFileName::Mkdir(unreachable));
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_SAVE_SUB_TREE), ExpectFile(unreachable, 0),
                  ExpectMessage(wxID_OK, &shown));
    // The last part is the system's own text for the error, passed on behind the path.
    EXPECT_EQ(shown.message, "SaveXML error\n" + unreachable + ": Is a directory");
    EXPECT_EQ(shown.caption, "Warning");
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
    // Neither the cancelled nor the failed save may leave an entry among the recent files.
    EXPECT_TRUE(menu->GetHistory().empty());
}
