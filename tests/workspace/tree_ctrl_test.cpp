/*
 * Checks the tree of notes together with the editor and the splitter that hold it. Tests build
 * small trees with AddNode and move the selection, which is what carries a note from the editor
 * into the item data of the node being left and shows the note of the next one. They then look at
 * item data, text and modified flags. Errors are caught and compared as a pair of message and
 * severity, and moved branches are compared as text outlines taken before and after.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "storage/exception.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/raised.h"
#include "support/test_app.h"
#include "workspace/splitter_window.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Null both for a node without data and for data of another type, so tests first assert that the
// result is not null and only then read the note.
ArveloTreeItemData* DataOf(ArveloTreeCtrl* tree, const wxTreeItemId& item)
{
    return dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item));
}
} // namespace

using NoteTree = FrameTest;

TEST_F(NoteTree, NewDocumentHasOnlyTheHiddenRoot)
{
    EXPECT_TRUE(tree->HasFlag(wxTR_HIDE_ROOT));
    // wxTR_MULTIPLE is in the mask but not in the expected value, which makes the check demand a
    // tree with single selection.
    EXPECT_EQ(tree->GetWindowStyleFlag() & (wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT |
                                            wxTR_EDIT_LABELS | wxTR_HIDE_ROOT | wxTR_MULTIPLE),
              wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT);
    EXPECT_EQ(tree->GetId(), 1501);
    // The root exists, as its label below shows, but the hidden root is not counted. CheckNotEmpty
    // likewise takes a tree with only a root as empty.
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "ARVr");
    EXPECT_EQ(MessageAndSeverity(Raised([&] { tree->CheckNotEmpty(); })),
              std::make_pair(wxString("Empty tree!"), 0));
    // Without nodes of its own the tree still has a current node, the root. Only a tree without a
    // root fails, as the test of Clear shows.
    EXPECT_EQ(tree->GetCurrentNode(), tree->GetRootItem());
    EXPECT_FALSE(tree->m_modified);
}

TEST_F(NoteTree, AddedNodeHasFourStateImagesAndNoNote)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "first", false);
    EXPECT_EQ(tree->GetItemText(node), "first");
    EXPECT_EQ(tree->GetItemParent(node), tree->GetRootItem());
    // AddNode attaches no data. A node gets it from SetItemData or when its note is stored, so
    // code that reads a note has to allow for null.
    EXPECT_EQ(tree->GetItemData(node), nullptr);
    // The four item states have the values 0 to 3, and the images are laid out in the same order,
    // so state and image index must be equal. A different order in the image list would break
    // this.
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(tree->GetItemImage(node, static_cast<wxTreeItemIcon>(state)), state);
    EXPECT_NO_THROW(tree->CheckNotEmpty());
    EXPECT_EQ(tree->GetImageList()->GetImageCount(), 4);
    int w = 0, h = 0;
    tree->GetImageList()->GetSize(0, w, h);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 15);
}

TEST_F(NoteTree, AnOpenedNodeShowsTheOpenBookImages)
{
    wxTreeItemId parent = tree->AddNode(tree->GetRootItem(), "parent", false);
    tree->AddNode(parent, "child", false);
    // The images are then read by naming wxTreeCtrl::GetItemImage outright, which passes by
    // whatever ArveloTreeCtrl itself would answer.
    tree->Expand(parent);
    PumpEvents();
    // What the control itself will draw, not just what it reports.
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(tree->wxTreeCtrl::GetItemImage(parent, static_cast<wxTreeItemIcon>(state)),
                  state);
    tree->Collapse(parent);
    EXPECT_EQ(tree->GetItemImage(parent, wxTreeItemIcon_Normal), 0);
}

TEST_F(NoteTree, NotesKeepEveryCharacterAndCountThemAsTheEditorDoes)
{
    const wxString note = wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC\n\xF0\x9F\x8C\xB3 end");
    ArveloTreeItemData data(note);
    EXPECT_EQ(data.GetNote(), note);
    // The note has 12 characters but takes 18 bytes in UTF-8, since é needs two, the euro sign
    // three and the tree four. A length counted in bytes would not match the editor's text.
    EXPECT_EQ(data.GetNoteLength(), note.length());
    EXPECT_EQ(ArveloTreeItemData("").GetNoteLength(), 0u);
    std::unique_ptr<ArveloTreeItemData> fromFile = ArveloTreeItemData::FromUtf8("ab\ncd");
    // The line break counts as one character: two letters, the break and two letters make 5.
    EXPECT_EQ(fromFile->GetNoteLength(), 5u);
    EXPECT_EQ(fromFile->GetNote(), "ab\ncd");
}

TEST_F(NoteTree, LeavingAnUneditedNoteKeepsItsStoredNote)
{
    wxTreeItemId first = tree->AddNode(tree->GetRootItem(), "first", false);
    wxTreeItemId second = tree->AddNode(tree->GetRootItem(), "second", false);
    // Long, in lines short enough for the editor to lay out quickly.
    wxString note;
    // Makes 1000 lines of 99 letters and a line break, 100,000 characters in all.
    for (int line = 0; line < 1000; ++line)
        note += wxString('x', 99) + "\n";
    // The tree owns the object once it is set. The pointer is kept only to compare it later: the
    // very same object must still be there, not an equal one stored in its place.
    auto* stored = new ArveloTreeItemData(note);
    tree->SetItemData(first, stored);
    Select(first);
    Select(second);
    EXPECT_EQ(tree->GetItemData(first), stored);
    EXPECT_FALSE(tree->m_modified);
}

TEST_F(NoteTree, ChildrenKeepTheOrderTheyWereAddedIn)
{
    wxTreeItemId root = tree->GetRootItem();
    // Neither in alphabetical order nor in its reverse, so a tree that sorted its children would
    // not give "bca".
    for (const char* name : {"b", "c", "a"})
        tree->AddNode(root, name, false);
    wxTreeItemIdValue cookie;
    wxString order;
    for (auto child = tree->GetFirstChild(root, cookie); child.IsOk();
         child = tree->GetNextChild(root, cookie))
        order += tree->GetItemText(child);
    EXPECT_EQ(order, "bca");
}

TEST_F(NoteTree, EditedNoteMovesIntoTheNodeWhenTheSelectionLeaves)
{
    wxTreeItemId first = tree->AddNode(tree->GetRootItem(), "first", false);
    wxTreeItemId second = tree->AddNode(tree->GetRootItem(), "second", false);
    Select(first);
    EXPECT_EQ(editor->GetValue(), "");
    Type("milk\neggs");
    // Typing alone leaves the tree's flag as it was, for the text is still in the editor only.
    // Leaving the node stores the text, and from then on the document counts as modified.
    EXPECT_FALSE(tree->m_modified);

    Select(second);
    ASSERT_NE(DataOf(tree, first), nullptr);
    EXPECT_EQ(DataOf(tree, first)->GetNote(), "milk\neggs");
    EXPECT_TRUE(core->IsModified());
    EXPECT_EQ(editor->GetValue(), "");
    EXPECT_FALSE(editor->IsModified());

    // Going back shows the stored text, which must not look like an edit; otherwise merely
    // visiting a note would mark the document at the next change of selection.
    Select(first);
    EXPECT_EQ(editor->GetValue(), "milk\neggs");
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(NoteTree, MovingWithoutEditingStoresTheUnchangedNoteAndKeepsTheFlag)
{
    wxTreeItemId first = tree->AddNode(tree->GetRootItem(), "first", false);
    wxTreeItemId second = tree->AddNode(tree->GetRootItem(), "second", false);
    tree->SetItemData(second, new ArveloTreeItemData("kept"));
    Select(first);
    Select(second);
    // The first node had no data, and leaving it stores an empty note there even though nothing
    // was typed. That must not set the modified flag.
    ASSERT_NE(DataOf(tree, first), nullptr);
    EXPECT_EQ(DataOf(tree, first)->GetNote(), "");
    EXPECT_FALSE(tree->m_modified);
    EXPECT_EQ(editor->GetValue(), "kept");
    Select(first);
    EXPECT_EQ(DataOf(tree, second)->GetNote(), "kept");
    EXPECT_FALSE(tree->m_modified);
}

// Shows the two parts of StoreNote separately. With no node selected the text goes nowhere, yet
// the argument true still lets the edit set the flag. With a node selected and false, the text is
// stored and the flag stays as it was.
TEST_F(NoteTree, StoreNoteWithoutCheckLeavesTheFlagAndNeedsASelection)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "node", false);
    Type("typed with nothing selected");
    tree->StoreNote(true);
    EXPECT_EQ(tree->GetItemData(node), nullptr);
    EXPECT_TRUE(tree->m_modified);

    Select(node);
    // The flag is still set from the first half, so it is cleared for the last check to mean
    // anything.
    tree->m_modified = false;
    Type("text");
    tree->StoreNote(false);
    EXPECT_FALSE(tree->m_modified);
    ASSERT_NE(DataOf(tree, node), nullptr);
    EXPECT_EQ(DataOf(tree, node)->GetNote(), "text");
}

TEST_F(NoteTree, RenamingANodeDoesNotMarkTheDocument)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "name", false);
    // The empty label is there because it too must be kept as given and not refused or replaced.
    for (const char* label : {"other name", ""})
    {
        tree->SetItemText(node, label);
        EXPECT_EQ(tree->GetItemText(node), label);
        EXPECT_FALSE(tree->m_modified);
    }
}

TEST_F(NoteTree, DeleteNodeRemovesTheWholeSubTree)
{
    wxTreeItemId root = tree->GetRootItem();
    wxTreeItemId parent = tree->AddNode(root, "parent", false);
    wxTreeItemId child = tree->AddNode(parent, "child", false);
    tree->AddNode(child, "grandchild", false);
    tree->AddNode(root, "sibling", false);
    // Gives a node inside the branch a note, so the deletion covers nodes with data as well as
    // bare ones.
    tree->SetItemData(child, new ArveloTreeItemData("note"));
    ASSERT_EQ(tree->GetCount(), 4u);
    tree->DeleteNode(parent);
    // Parent, child and grandchild are gone, which leaves one of the four. The label shows that it
    // is the sibling.
    EXPECT_EQ(tree->GetCount(), 1u);
    EXPECT_EQ(tree->GetItemText(tree->GetLastChild(root)), "sibling");
}

// An open node shows the open book even with nothing below it: a node that
// loses its last child closes.
TEST_F(NoteTree, ANodeThatLosesItsLastChildCloses)
{
    // A last child can go in two ways, by moving or by deleting, and the parent must close after
    // both. The child is itself open and has a node below it, so a whole branch goes each time.
    for (const bool moved : {false, true})
    {
        SCOPED_TRACE(moved ? "moved away" : "deleted");
        const wxTreeItemId root = tree->GetRootItem();
        const wxTreeItemId parent = tree->AddNode(root, "parent", false);
        const wxTreeItemId child = tree->AddNode(parent, "child", false);
        tree->AddNode(child, "grandchild", false);
        tree->Expand(parent);
        tree->Expand(child);
        if (moved)
            tree->MoveNode(child, root, 0);
        else
            tree->DeleteNode(child);
        EXPECT_FALSE(tree->IsExpanded(parent));
        EXPECT_EQ(tree->GetItemImage(parent, wxTreeItemIcon_Normal), wxTreeItemIcon_Normal);
        tree->DeleteAllItems();
        // DeleteAllItems removes the root too. The second round needs a new one, added with an
        // invalid parent id and with true as the last argument, where ordinary nodes pass false.
        tree->AddNode(wxTreeItemId(), "ARVr", true);
    }
}

TEST_F(NoteTree, ClearEmptiesTreeAndEditorAndCurrentNodeThenFails)
{
    tree->AddNode(tree->GetRootItem(), "node", false);
    editor->SetValue("text");
    // Goes further than an empty new document: the root is gone as well, so GetCurrentNode has
    // nothing to fall back on and raises an error instead of returning the root.
    tree->Clear();
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    EXPECT_EQ(editor->GetValue(), "");
    EXPECT_EQ(MessageAndSeverity(Raised([&] { tree->GetCurrentNode(); })),
              std::make_pair(wxString("Invalid tree"), 0));
    EXPECT_EQ(MessageAndSeverity(Raised([&] { tree->CheckNotEmpty(); })),
              std::make_pair(wxString("Empty tree!"), 0));
}

TEST_F(NoteTree, CurrentNodeIsTheSelection)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "node", false);
    Select(node);
    EXPECT_EQ(tree->GetCurrentNode(), node);
}

// Builds its own frame instead of using the fixture, because the controls have to be put together
// wrongly. These errors carry severity 3, while an empty tree or note gives 0.
TEST(NoteWorkspace, MissingCollaboratorsAreFatal)
{
    wxFrame parent(nullptr, wxID_ANY, "parent");
    auto* splitter = new ArveloSplitterWindow(&parent);
    // The constructor throws, so the new expression frees the memory itself and there is no
    // pointer to delete.
    EXPECT_EQ(MessageAndSeverity(Raised([&] { new ArveloTreeCtrl(splitter, nullptr); })),
              std::make_pair(wxString("Null pointer - ArveloTextCtrl"), 3));

    // A proper editor and tree, so that each SetPanes call below lacks just one of the two and the
    // message must name the right one.
    auto* editor = new ArveloTextCtrl(splitter);
    auto* tree = new ArveloTreeCtrl(splitter, editor);
    EXPECT_EQ(MessageAndSeverity(Raised([&] { splitter->SetPanes(nullptr, editor); })),
              std::make_pair(wxString("Null pointer - ArveloTreeCtrl"), 3));
    EXPECT_EQ(MessageAndSeverity(Raised([&] { splitter->SetPanes(tree, nullptr); })),
              std::make_pair(wxString("Null pointer - ArveloTextCtrl"), 3));
    // Both failed calls must leave the splitter as it was, so the panes have to be checked before
    // the split is made.
    EXPECT_FALSE(splitter->IsSplit());
}

using NoteEditor = FrameTest;

TEST_F(NoteEditor, CheckNotEmptyCountsAnyCharacter)
{
    struct Case
    {
        const char* text;
        bool empty;
    } cases[] = {{"", true}, {"\n", false}, {" ", false}, {"a", false}};
    // Blanks and line breaks count as content: only the text of length zero raises "Empty note!".
    // In the other cases the expected severity is -1, which is none of the error levels seen here.
    for (const Case& c : cases)
    {
        editor->SetValue(c.text);
        auto raised = MessageAndSeverity(Raised([&] { editor->CheckNotEmpty(); }));
        if (c.empty)
            EXPECT_EQ(raised, std::make_pair(wxString("Empty note!"), 0));
        else
            EXPECT_EQ(raised.second, -1) << "text '" << c.text << "'";
    }
}

TEST_F(NoteEditor, IsAFixedPitchTenPointPlainTextEditorThatWrapsAndKeepsTabs)
{
    EXPECT_EQ(editor->GetId(), 1502);
    EXPECT_TRUE(editor->HasFlag(wxWANTS_CHARS));
    // Lines wrap at words, so no text lies beyond the right edge and a horizontal scroll bar would
    // have nothing to do.
    EXPECT_EQ(editor->GetWrapMode(), wxSTC_WRAP_WORD);
    EXPECT_FALSE(editor->GetUseHorizontalScrollBar());
    // No line numbers, symbols or folding beside the text.
    for (int margin = 0; margin <= wxSTC_MAX_MARGIN; ++margin)
        EXPECT_EQ(editor->GetMarginWidth(margin), 0) << "margin " << margin;
    wxFont font = editor->GetFont();
    EXPECT_EQ(font.GetPointSize(), 10);
    EXPECT_TRUE(font.IsFixedWidth());
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(font.GetUnderlined());
    // The text itself is drawn in that font, whatever it holds.
    for (int style : {wxSTC_STYLE_DEFAULT, 0})
    {
        EXPECT_EQ(editor->StyleGetSize(style), 10) << "style " << style;
        EXPECT_EQ(editor->StyleGetFaceName(style), font.GetFaceName()) << "style " << style;
        EXPECT_FALSE(editor->StyleGetBold(style)) << "style " << style;
    }

    Select(tree->AddNode(tree->GetRootItem(), "node", false));
    editor->SetFocus();
    wxUIActionSimulator keyboard;
    keyboard.Char('a');
    keyboard.Char(WXK_TAB);
    keyboard.Char('b');
    PumpEvents();
    // The tab must arrive as a character between the two letters. Had it moved the focus on, the b
    // would have gone elsewhere, which the focus check below would show too.
    EXPECT_EQ(editor->GetValue(), "a\tb");
    EXPECT_EQ(wxWindow::FindFocus(), editor);
}

TEST_F(NoteEditor, TextKeepsASmallMarginFromTheSides)
{
    editor->ChangeValue("first line\nsecond line");
    PumpEvents();
    // The component has no margin above the first line; at the sides it has.
    const wxPoint first = editor->PointFromPosition(0);
    // The first letter starts between 4 and 19 pixels from the left edge: there is a margin, but a
    // small one.
    EXPECT_GE(first.x, 4);
    EXPECT_LT(first.x, 20);
    // A long line wraps clear of the right side.
    editor->ChangeValue(wxString('x', 2000));
    PumpEvents();
    const int width = editor->GetClientSize().x;
    const int charWidth = editor->TextWidth(wxSTC_STYLE_DEFAULT, "x");
    // Walks along the first row only, ending when a position lies on another height.
    // PointFromPosition gives the left edge of a character, so its width is added before the 4
    // pixels to the right side are checked.
    for (int position = 0; position < 2000 && editor->PointFromPosition(position).y == first.y;
         ++position)
        EXPECT_LE(editor->PointFromPosition(position).x + charWidth, width - 4) << position;
}

TEST_F(NoteEditor, SplitViewHoldsTreeLeftAndEditorRight)
{
    auto* splitter = dynamic_cast<ArveloSplitterWindow*>(tree->GetParent());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetName(), "splitter");
    EXPECT_TRUE(splitter->IsSplit());
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetWindow1(), tree);
    // The editor fills the right pane, which it shares with the find bar.
    EXPECT_EQ(splitter->GetWindow2(), editor->GetParent());
    EXPECT_FALSE(frame->GetFindBar()->IsShown());
    // True only while the find bar is hidden, which is why that is checked first; once shown, the
    // bar takes part of the pane.
    EXPECT_EQ(editor->GetSize(), splitter->GetWindow2()->GetClientSize());
    EXPECT_EQ(splitter->GetMinimumPaneSize(), 100);
    EXPECT_EQ(splitter->GetSashPosition(), 200);
    EXPECT_TRUE(splitter->HasFlag(wxSP_3DBORDER));
    EXPECT_FALSE(splitter->HasFlag(wxSP_PERMIT_UNSPLIT));
    EXPECT_FALSE(splitter->HasFlag(wxSP_LIVE_UPDATE));

    // The sash stops 100 pixels from either edge.
    splitter->SetSashPosition(10);
    // The minimum pane size of 100 pushes the sash from 10 back to 100. At the other side the
    // check is for at most width - 100, which leaves room for the sash's own width.
    EXPECT_EQ(splitter->GetSashPosition(), 100);
    const int width = splitter->GetClientSize().x;
    splitter->SetSashPosition(width - 5);
    EXPECT_LE(splitter->GetSashPosition(), width - 100);
}

// A branch moved to another parent is built anew and the old nodes deleted
// while it is copied: wherever the selection stands, the tree shows the same
// nodes, notes and open state, and the same node stays selected.
TEST_F(NoteTree, MovingABranchToAnotherParentKeepsItsNodesWhereverTheSelectionIs)
{
    // A case names either a node to select or a node below which a long chain is built, whose last
    // node is then selected. The chain lies once inside the moved branch and once outside it.
    struct Case
    {
        const char* what;
        const char* selected; // "" for none
        const char* chainBelow; // a chain of nodes goes below this one
    };
    const Case cases[] = {
        {"nothing selected", "", ""},
        {"the moved node selected", "a", ""},
        {"a node deep inside the branch selected", "y2", ""},
        {"a node outside the branch selected", "b", ""},
        {"the end of a long chain inside the branch selected", "", "y2"},
        {"the end of a long chain outside the branch selected", "", "b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts each case on an empty tree with a new root. Item ids of the case before are
        // invalid from here on, so the map of nodes is made anew as well.
        tree->DeleteAllItems();
        const wxTreeItemId root = tree->AddNode(wxTreeItemId(), "ARVr", true);
        std::map<std::string, wxTreeItemId> nodes;
        // An empty parent label stands for the root. The parent must have been added before its
        // children, since its id is looked up by label. Each note is "n-" and the label, so a note
        // that ends up at the wrong node shows in the outline.
        const auto add = [&](const std::string& parent, const std::string& label) {
            const wxTreeItemId item = tree->AddNode(parent.empty() ? root : nodes[parent],
                                                    wxString::FromUTF8(label), false);
            tree->SetItemData(item, new ArveloTreeItemData("n-" + label));
            nodes[label] = item;
        };
        for (const auto& [parent, label] : std::vector<std::pair<std::string, std::string>>{
                 {"", "a"}, {"a", "a1"}, {"a1", "x"}, {"a1", "y"}, {"y", "y1"}, {"y", "y2"},
                 {"a", "a2"}, {"a2", "z1"}, {"a2", "z2"}, {"", "b"}})
            add(parent, label);
        std::string selected = c.selected;
        // Longer than the selection's ancestors the move keeps in mind.
        for (size_t n = 0; *c.chainBelow && n < 80; ++n)
        {
            // Builds c0 below the named node, c1 below c0 and so on to c79. The variable selected
            // always holds the last label added, so it serves as the next parent and, in the end,
            // as the node to select.
            const std::string label = std::string("c").append(std::to_string(n));
            add(n ? selected : c.chainBelow, label);
            selected = label;
        }
        // Node a2 is left closed although it has children, so that the move can be seen to keep
        // closed nodes closed and not just open everything.
        for (const char* open : {"a", "a1", "y"})
            tree->Expand(nodes[open]);
        if (!selected.empty())
            tree->SelectItem(nodes[selected]);
        // Gives an empty string both for no selection and for the root, since either means that no
        // visible node is selected.
        const auto selectedLabel = [&] {
            const wxTreeItemId now = tree->GetSelection();
            return now.IsOk() && now != root ? std::string(tree->GetItemText(now).utf8_str())
                                             : std::string();
        };
        ASSERT_EQ(selectedLabel(), selected);
        // The outlines are taken as text before the move, because the ids of the old branch cannot
        // be used afterwards.
        const std::string before = Outline(*tree, root);
        const std::string branch = Outline(*tree, nodes["a"]);
        const std::string underB = Outline(*tree, nodes["b"]);
        const size_t count = tree->GetCount();

        const wxTreeItemId moved = tree->MoveNode(nodes["a"], nodes["b"], 0);
        // The toolkit hands a lost selection on when idle.
        PumpEvents();

        // Position 0 puts the branch in front of whatever b already holds. With the chain below b,
        // the expected text is therefore a with its branch, a comma, and then the chain.
        EXPECT_EQ(Outline(*tree, root), "b=\"n-b\" {a=\"n-a\" {" + branch + "}" +
                                            (underB.empty() ? "" : ", " + underB) + "}");
        // An equal count means no node was lost in the copying and none of the old ones was left
        // behind.
        EXPECT_EQ(tree->GetCount(), count);
        ASSERT_EQ(tree->GetItemText(moved), "a");
        wxTreeItemIdValue cookie;
        // The copied nodes have new ids, so a1 is reached from the id MoveNode returned and not
        // through the map. From there the last child of a1 is y, which must be open, and the last
        // child of a is a2, which must be closed.
        const wxTreeItemId a1 = tree->GetFirstChild(moved, cookie);
        EXPECT_TRUE(tree->IsExpanded(a1));
        EXPECT_TRUE(tree->IsExpanded(tree->GetLastChild(a1)));
        EXPECT_FALSE(tree->IsExpanded(tree->GetLastChild(moved)));
        EXPECT_EQ(selectedLabel(), selected);

        // Moving the branch back in front of b must give exactly the outline from before, so that
        // notes, order and nesting survive two moves and not just one.
        tree->MoveNode(moved, root, 0);
        EXPECT_EQ(Outline(*tree, root), before);
        EXPECT_EQ(tree->GetCount(), count);
    }
}
