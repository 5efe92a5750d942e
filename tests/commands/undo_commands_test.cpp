/*
 * Drives the undo history of the real main frame through its menu commands and, where focus
 * matters, through simulated key presses. The tests share one pattern: open a scratch copy of a
 * fixture, make a change, then undo and redo it while comparing text snapshots of the whole
 * document. The labels of the Undo and Redo items serve as the view into the history, since they
 * name the next step or are disabled when there is none. The fixture class opens files, takes
 * snapshots and makes edits, and the tests feed it tables of cases run one after another in the
 * same window. Each case therefore opens its document afresh, which also has to empty the history
 * left by the case before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "app/recovery_edits.h"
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
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// move-tree.xml as the file holds it: every node's note is "n-" and its label.
const std::string Loaded = "one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}}, "
                           "two=\"n-two\", three=\"n-three\" {three1=\"n-three1\"}";

struct Shortcut
{
    // Names the key in the trace of a failed assertion.
    const char* what;
    int key;
    int modifiers;
};
// Redo has two keys, so both are tried. Ctrl+Z has to stay first: the label test types a mark
// after each key, and at the first key there is no mark yet that the field's own undo could take
// away.
const Shortcut HistoryKeys[] = {
    {"Ctrl+Z", 'Z', wxMOD_CONTROL},
    {"Ctrl+Shift+Z", 'Z', wxMOD_CONTROL | wxMOD_SHIFT},
    {"Ctrl+Y", 'Y', wxMOD_CONTROL},
};
} // namespace

// The members core, tree, editor, frame and menu used below come from FrameTest. The helpers act
// on the running window, so what they do depends on the current selection and focus.
class UndoCommands : public FrameTest
{
protected:
    // Works on a copy in the scratch folder, so that a test can save without touching the shared
    // test data. The returned path is the one to read back after a save.
    wxString OpenFixture(const wxString& name, const char* fixture = "move-tree.xml")
    {
        const wxString path = ScratchPath(name);
        WriteFileBytes(path, ReadFileBytes(wxString(ARVELO_TEST_DATA "/") + fixture));
        // Clears what the previous case left modified. Otherwise Open would first ask whether to
        // drop the changes, a dialog the next line does not expect and wxTEST_DIALOG would report.
        core->SetModified(false);
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0));
        EXPECT_EQ(frame->GetFileName(), path);
        return path;
    }

    // Finds a node by label, so a tree item need not be held across an undo or redo that may
    // rebuild it. The result is not Ok when the label is gone.
    wxTreeItemId Node(const wxString& label) const { return FindNode(tree, label); }

    /// The whole document as a user would save it now, the editor's text
    /// included; an empty note is no note, as in the file.
    std::string Document() const
    {
        // Moves pending editor text into the tree before the outline is read. Taking a snapshot
        // thus also stores the note, which the tests do between typing and the next command.
        tree->StoreNote(false);
        wxString outline = wxString::FromUTF8(Outline(*tree, tree->GetRootItem()));
        // The outline writes an empty note as =\"\", so new=\"\" becomes plain new, as the
        // expected strings have it.
        outline.Replace("=\"\"", "");
        return outline.utf8_string();
    }

    // Gives a label rather than an item, so two nodes of the same name cannot be told apart here.
    wxString SelectedLabel() const
    {
        const wxTreeItemId selected = tree->GetSelection();
        return selected.IsOk() && tree->IsSelected(selected) ? tree->GetItemText(selected)
                                                             : wxString("<none>");
    }

    /// The Edit menu item's label, with "(off)" when it is disabled.
    wxString Item(int id) const
    {
        // The label comes with its mnemonic and, after a tab, its key, and the suffix goes behind
        // both: a disabled Undo reads \"&Undo\\tCtrl+Z (off)\". The id must belong to an item of
        // the menu bar, as the result is used unchecked.
        const wxMenuItem* item = menu->FindItem(id);
        return item->GetItemLabel() + (item->IsEnabled() ? "" : " (off)");
    }

    // Sends real key presses, which go to whatever has the focus, hence the wait before typing.
    // The text is expected at the end of the note, so the caller must put the insertion point
    // there first. A failed ASSERT leaves this helper but not the test that called it.
    void TypeKeys(const wxString& text)
    {
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == editor; }));
        const wxString expected = editor->GetValue() + text;
        wxUIActionSimulator().Text(text.utf8_str());
        ASSERT_TRUE(WaitFor([&] { return editor->GetValue() == expected; }));
    }

    void Rename(const wxString& label, const wxString& name)
    {
        const wxTreeItemId node = Node(label);
        tree->EditLabel(node);
        ASSERT_NE(tree->GetEditControl(), nullptr);
        tree->GetEditControl()->SetValue(name);
        // The listener must exist before the edit is ended, or the event could pass before anyone
        // waits for it.
        AwaitedEvent<wxTreeEvent> ended(tree, wxEVT_TREE_END_LABEL_EDIT);
        // False means the edit is accepted, not cancelled.
        tree->EndEditLabel(node, false);
        ended.Wait("the end of the label edit");
    }

    // Selects the node first, because the insert commands work relative to the selection. For a
    // sibling, \"under\" is the node it is placed after.
    void Insert(int command, const char* under, const wxString& name)
    {
        Select(Node(under));
        wxTEST_DIALOG(Command(command), ExpectTextEntry(wxID_OK, &name));
    }

    // The move commands act on the selected node, so this also changes the selection and with it
    // the note shown in the editor.
    void Move(const char* node, int command)
    {
        Select(Node(node));
        Command(command);
    }

    /// Brings the window to the front, where the simulated keys go.
    bool RaiseFrame()
    {
        // Raising is a request to the window manager and takes effect later, so the result tells
        // whether the frame became active within the wait.
        frame->Raise();
        return WaitFor([this] { return frame->IsActive(); });
    }
};

// Each change is made, taken back, made again and saved; saved, it is
// taken back and made again once more, over the save point.
TEST_F(UndoCommands, EveryKindOfChangeIsTakenBackMadeAgainAndSaved)
{
    // One change with what must be seen around it. The name is what the menu items append to Undo
    // and Redo; the two labels are the selection expected after each command; saved is the outline
    // of the file written after the redo.
    struct Case
    {
        const char* change;
        std::function<void()> make;
        const char* name;
        const char* undoSelects;
        const char* redoSelects;
        const char* saved;
    };
    const Case cases[] = {
        {"typing into a note",
         [this] {
             Select(Node("two"));
             Type(" typed");
         },
         "Typing", "two", "two",
         "one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}}, two=\"n-two "
         "typed\", three=\"n-three\" {three1=\"n-three1\"}"},
        {"typing, then selecting another node",
         [this] {
             Select(Node("two"));
             Type(" typed");
             // The selection has left the changed node by the time of the undo, which must bring
             // it back to two, where the text was typed.
             Select(Node("three1"));
         },
         "Typing", "two", "two",
         "one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}}, two=\"n-two "
         "typed\", three=\"n-three\" {three1=\"n-three1\"}"},
        {"renaming in place", [this] { Rename("two", "zwei"); }, "Rename node", "two", "zwei",
         "one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}}, zwei=\"n-two\", "
         "three=\"n-three\" {three1=\"n-three1\"}"},
        {"inserting a node", [this] { Insert(ArveloMainFrame::ID_INSERT_NODE, "three", "new"); },
         "Insert node", "three", "new",
         "one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}}, two=\"n-two\", "
         "three=\"n-three\" {three1=\"n-three1\", new}"},
        {"inserting a sibling",
         [this] { Insert(ArveloMainFrame::ID_INSERT_SIBLING, "one1", "sib"); }, "Insert sibling",
         "one1", "sib",
         "one=\"n-one\" {one1=\"n-one1\", sib, one2=\"n-one2\" {deep=\"n-deep\"}}, "
         "two=\"n-two\", three=\"n-three\" {three1=\"n-three1\"}"},
        {"duplicating a branch",
         [this] {
             // The copy has the same label as its source, so the expected selection is one2 both
             // times and the outline is what shows the second branch.
             Select(Node("one2"));
             Command(ArveloMainFrame::ID_DUPLICATE_NODE);
         },
         "Duplicate node", "one2", "one2",
         "one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}, one2=\"n-one2\" "
         "{deep=\"n-deep\"}}, two=\"n-two\", three=\"n-three\" {three1=\"n-three1\"}"},
        {"deleting a branch",
         [this] {
             // Undo selects the branch that came back. After the redo it is gone again, and the
             // selection falls to its parent, one.
             Select(Node("one2"));
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES));
         },
         "Delete node", "one2", "one",
         "one=\"n-one\" {one1=\"n-one1\"}, two=\"n-two\", three=\"n-three\" "
         "{three1=\"n-three1\"}"},
        {"deleting everything through \"Use root node?\"",
         [this] {
             // With nothing selected the command turns to the root and asks two questions, both
             // answered Yes. The document is then empty, so its saved outline is empty too.
             tree->Unselect();
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES),
                           ExpectMessage(wxID_YES));
         },
         "Delete node", "<none>", "<none>", ""},
        {"sorting the top level",
         [this] {
             // Without a selection the sort applies to the top level: one, two, three becomes one,
             // three, two, while the children keep their order.
             tree->Unselect();
             Command(ArveloMainFrame::ID_SORT_CHILDREN);
         },
         "Sort children", "<none>", "<none>",
         "one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}}, "
         "three=\"n-three\" {three1=\"n-three1\"}, two=\"n-two\""},
        {"moving up", [this] { Move("two", ArveloMainFrame::ID_MOVE_UP); }, "Move up", "two", "two",
         "two=\"n-two\", one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}}, "
         "three=\"n-three\" {three1=\"n-three1\"}"},
        {"moving down", [this] { Move("one1", ArveloMainFrame::ID_MOVE_DOWN); }, "Move down",
         "one1", "one1",
         "one=\"n-one\" {one2=\"n-one2\" {deep=\"n-deep\"}, one1=\"n-one1\"}, two=\"n-two\", "
         "three=\"n-three\" {three1=\"n-three1\"}"},
        {"moving left", [this] { Move("one2", ArveloMainFrame::ID_MOVE_LEFT); }, "Move left",
         "one2", "one2",
         "one=\"n-one\" {one1=\"n-one1\"}, one2=\"n-one2\" {deep=\"n-deep\"}, two=\"n-two\", "
         "three=\"n-three\" {three1=\"n-three1\"}"},
        {"moving right", [this] { Move("two", ArveloMainFrame::ID_MOVE_RIGHT); }, "Move right",
         "two", "two",
         "one=\"n-one\" {one1=\"n-one1\", one2=\"n-one2\" {deep=\"n-deep\"}, "
         "two=\"n-two\"}, three=\"n-three\" {three1=\"n-three1\"}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        const wxString path = OpenFixture("undo.xml");
        const std::string before = Document();
        // The history must be empty at the start of each case, although the case before it left
        // steps behind.
        EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo\tCtrl+Z (off)");
        c.make();
        const std::string changed = Document();
        // Without a real change the undo checks below would pass for nothing.
        ASSERT_NE(changed, before) << "nothing was changed";
        // For the first case this reads \"&Undo Typing\\tCtrl+Z\".
        EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo " + wxString(c.name) + "\tCtrl+Z");
        EXPECT_EQ(Item(ArveloMainFrame::ID_REDO), "Re&do\tCtrl+Shift+Z (off)");

        Command(ArveloMainFrame::ID_UNDO);
        EXPECT_EQ(Document(), before);
        EXPECT_EQ(SelectedLabel(), c.undoSelects);
        // Undoing the sole change reaches the state of the file, so the modified mark and the
        // asterisk in the title must go, not just the text return.
        EXPECT_FALSE(core->IsModified()) << "back as loaded";
        EXPECT_FALSE(frame->GetTitle().StartsWith("*"));
        EXPECT_EQ(Item(ArveloMainFrame::ID_REDO), "Re&do " + wxString(c.name) + "\tCtrl+Shift+Z");

        Command(ArveloMainFrame::ID_REDO);
        EXPECT_EQ(Document(), changed);
        EXPECT_EQ(SelectedLabel(), c.redoSelects);
        EXPECT_TRUE(core->IsModified());
        EXPECT_TRUE(frame->GetTitle().StartsWith("*"));

        Command(wxID_SAVE);
        // Reads the file itself, notes included, so the redone change is checked on disk and not
        // just in the window.
        EXPECT_EQ(FileOutline(path, true), "ARVr:" + std::string(c.saved));
        EXPECT_FALSE(core->IsModified());
        // The history outlives the save, which is its new point of rest.
        Command(ArveloMainFrame::ID_UNDO);
        EXPECT_EQ(Document(), before);
        // The text equals the file as first opened, yet it differs from the file as saved a moment
        // ago, and the latter is what counts. The redo below returns to that saved state and
        // clears the mark again.
        EXPECT_TRUE(core->IsModified());
        Command(ArveloMainFrame::ID_REDO);
        EXPECT_EQ(Document(), changed);
        EXPECT_FALSE(core->IsModified());
        EXPECT_FALSE(frame->GetTitle().StartsWith("*"));
    }
}

TEST_F(UndoCommands, ChangesAreTakenBackLastFirstAcrossNodesAndTyping)
{
    OpenFixture("undo-order.xml");
    const std::string loaded = Document();
    Select(Node("two"));
    Type(" first");
    // Besides moving the node, this ends the first run of typing. The history then grows to five
    // steps: Typing, Move up, Typing, Insert node, Typing.
    Move("two", ArveloMainFrame::ID_MOVE_UP);
    Type(" second");
    // The typing on each side of the move is a change of its own.
    Insert(ArveloMainFrame::ID_INSERT_NODE, "three", "new");
    Select(Node("new"));
    Type("third");
    // Leaving the new node ends the typing of \"third\" and stores it in the tree.
    Select(Node("one1"));
    const std::string changed = Document();
    EXPECT_EQ(changed, "two=\"n-two first second\", one=\"n-one\" {one1=\"n-one1\", "
                       "one2=\"n-one2\" {deep=\"n-deep\"}}, three=\"n-three\" "
                       "{three1=\"n-three1\", new=\"third\"}");

    // The five steps in reverse order, as the Undo item must name them one after another.
    const char* undone[] = {"Typing", "Insert node", "Typing", "Move up", "Typing"};
    for (const char* name : undone)
    {
        EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo " + wxString(name) + "\tCtrl+Z");
        Command(ArveloMainFrame::ID_UNDO);
    }
    EXPECT_EQ(Document(), loaded);
    EXPECT_FALSE(core->IsModified());
    EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo\tCtrl+Z (off)");

    // One redo for each undo above, so that the last one leaves nothing to make again.
    for (size_t step = 0; step < std::size(undone); ++step)
        Command(ArveloMainFrame::ID_REDO);
    EXPECT_EQ(Document(), changed);
    EXPECT_EQ(Item(ArveloMainFrame::ID_REDO), "Re&do\tCtrl+Shift+Z (off)");

    // A new change drops what could have been made again.
    Command(ArveloMainFrame::ID_UNDO);
    // The two undos take back \"third\" and the inserted node, leaving two steps to redo. The move
    // that follows must discard both and disable Redo.
    Command(ArveloMainFrame::ID_UNDO);
    Move("one1", ArveloMainFrame::ID_MOVE_DOWN);
    EXPECT_EQ(Item(ArveloMainFrame::ID_REDO), "Re&do\tCtrl+Shift+Z (off)");
}

// Typing and then a move are two changes: Undo takes back the move its item
// names, the typed text staying, and only then the typing.
TEST_F(UndoCommands, TypingBeforeAMoveIsTakenBackAfterIt)
{
    struct Case
    {
        const char* what;
        // The node typed into. It is also the one moved, except in the last case, where three is
        // dragged while the typing is in two.
        const char* node;
        std::function<void()> move;
        const char* name;
    };
    // Builds a callable that sends one menu command. The id is captured by value because the
    // callable outlives this call.
    const auto command = [this](int id) { return [this, id] { Command(id); }; };
    const Case cases[] = {
        {"move up", "two", command(ArveloMainFrame::ID_MOVE_UP), "Move up"},
        {"move down", "two", command(ArveloMainFrame::ID_MOVE_DOWN), "Move down"},
        {"move left", "one2", command(ArveloMainFrame::ID_MOVE_LEFT), "Move left"},
        {"move right", "two", command(ArveloMainFrame::ID_MOVE_RIGHT), "Move right"},
        {"drag and drop of the node typed into", "two",
         [this] { DragAndDrop(tree, Node("two"), Node("three1"), DropOn::Onto); }, "Drag and drop"},
        {"drag and drop of another node", "two",
         [this] { DragAndDrop(tree, Node("three"), Node("one1"), DropOn::Onto); }, "Drag and drop"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenFixture(wxString("typed-then-") + c.node + ".xml");
        Select(Node(c.node));
        Type(" typed");
        // Taken between typing and move, this is the state the first undo has to reach: moved
        // back, with the typed text still there.
        const std::string typed = Document();
        c.move();
        const std::string moved = Document();
        ASSERT_NE(moved, typed);

        EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo " + wxString(c.name) + "\tCtrl+Z");
        Command(ArveloMainFrame::ID_UNDO);
        EXPECT_EQ(Document(), typed);
        EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo Typing\tCtrl+Z");
        Command(ArveloMainFrame::ID_UNDO);
        // Compared with the constant instead of a snapshot, so a wrongly loaded fixture shows up
        // as well.
        EXPECT_EQ(Document(), Loaded);
        EXPECT_FALSE(core->IsModified());

        Command(ArveloMainFrame::ID_REDO);
        EXPECT_EQ(Document(), typed);
        Command(ArveloMainFrame::ID_REDO);
        EXPECT_EQ(Document(), moved);
    }
}

// Typed into a note, then changed in the tree: Ctrl+Z in the editor takes
// back the change its item names first, the typing staying, then the typing.
TEST_F(UndoCommands, AChangeAfterTypingIsTakenBackBeforeTheTypingFromTheEditor)
{
    // The keys below are sent through the display, so the frame has to be the active window.
    ASSERT_TRUE(RaiseFrame());
    const wxString import = ScratchPath("typed-import.md");
    WriteFileBytes(import, "# Imported\n\nText\n");
    struct Case
    {
        const char* change;
        const char* typedInto;
        std::function<void()> make;
        const char* name;
        // Left empty in most cases and tested before it is called.
        std::function<void()> prepare = {}; // before the typing
    };
    const auto command = [this](int id) { return [this, id] { Command(id); }; };
    // The callables below hold these strings by reference and hand their addresses to the dialog
    // expectations, so they must live as long as the table.
    const wxString newName = "new";
    const wxString sibling = "sib";
    const Case cases[] = {
        {"renaming the note's node", "two", [this] { Rename("two", "zwei"); }, "Rename node"},
        {"inserting a node below it", "three",
         [&] {
             // Sends the command directly instead of using Insert, which would select the node
             // again between the typing and the change.
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE),
                           ExpectTextEntry(wxID_OK, &newName));
         },
         "Insert node"},
        {"inserting a sibling after it", "one1",
         [&] {
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_SIBLING),
                           ExpectTextEntry(wxID_OK, &sibling));
         },
         "Insert sibling"},
        {"importing below it", "three",
         [&] {
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                           ExpectFile(import));
         },
         "Import"},
        {"sorting its children", "one", command(ArveloMainFrame::ID_SORT_CHILDREN), "Sort children",
         [this] { Rename("one2", "a-one2"); }},
        {"deleting it", "one2",
         [this] {
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES));
         },
         "Delete node"},
        {"cutting it", "two", command(ArveloMainFrame::ID_CUT_NODE), "Cut node"},
        {"duplicating it", "two", command(ArveloMainFrame::ID_DUPLICATE_NODE), "Duplicate node"},
        {"pasting below it", "two",
         [this] {
             // Copying adds no step of its own: the next undo must be named \"Paste node\" and the
             // one after it \"Typing\".
             Command(ArveloMainFrame::ID_COPY_NODE);
             Command(ArveloMainFrame::ID_PASTE_NODE);
         },
         "Paste node"},
        {"moving it up", "two", command(ArveloMainFrame::ID_MOVE_UP), "Move up"},
        {"moving it down", "one1", command(ArveloMainFrame::ID_MOVE_DOWN), "Move down"},
        {"moving it left", "one2", command(ArveloMainFrame::ID_MOVE_LEFT), "Move left"},
        {"moving it right", "two", command(ArveloMainFrame::ID_MOVE_RIGHT), "Move right"},
    };
    wxUIActionSimulator keyboard;
    // Presses Ctrl+Z with the focus in the editor. The wait for a changed Undo label shows that
    // the key was handled, and it works because neighbouring steps have different labels, such as
    // \"Insert node\", then \"Typing\".
    const auto undoInEditor = [&] {
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == editor; }));
        const wxString before = Item(ArveloMainFrame::ID_UNDO);
        keyboard.Char('Z', wxMOD_CONTROL);
        ASSERT_TRUE(WaitFor([&] { return Item(ArveloMainFrame::ID_UNDO) != before; }));
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        OpenFixture("typed-then-change.xml");
        if (c.prepare)
            c.prepare();
        // Taken after the preparation, which is a step of its own. In the sorting case one2 was
        // renamed a-one2, since one1 and one2 are already in order and sorting them would change
        // nothing. Two undos lead back to here, not to the loaded file.
        const std::string before = Document();
        Select(Node(c.typedInto));
        ASSERT_TRUE(RaiseFrame());
        // TypeKeys expects its text at the very end of the note.
        editor->SetInsertionPointEnd();
        TypeKeys(" typed");
        const std::string typed = Document();
        c.make();
        const std::string changed = Document();
        ASSERT_NE(changed, typed) << "nothing was changed";
        ASSERT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo " + wxString(c.name) + "\tCtrl+Z");

        undoInEditor();
        EXPECT_EQ(Document(), typed) << "Undo " << c.name << " took back something else";
        EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo Typing\tCtrl+Z");
        undoInEditor();
        EXPECT_EQ(Document(), before);

        // The redo goes through the menu command and must run the other way round: first the
        // typing, then the change.
        Command(ArveloMainFrame::ID_REDO);
        EXPECT_EQ(Document(), typed);
        Command(ArveloMainFrame::ID_REDO);
        EXPECT_EQ(Document(), changed);
    }
}

TEST_F(UndoCommands, ADeletedNodeComesBackWithWhatWasTypedIntoIt)
{
    OpenFixture("undo-typed-delete.xml");
    Select(Node("one2"));
    Type(" typed");
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES));
    // The undo below has to bring back a node that is really gone from the tree.
    ASSERT_FALSE(Node("one2").IsOk());
    Command(ArveloMainFrame::ID_UNDO);
    EXPECT_EQ(SelectedLabel(), "one2");
    // No snapshot was taken between typing and deleting, so the delete itself had to keep the text
    // still in the editor. The first undo restores \"n-one2 typed\" and the second removes the
    // typing.
    EXPECT_EQ(editor->GetValue(), "n-one2 typed");
    Command(ArveloMainFrame::ID_UNDO);
    EXPECT_EQ(editor->GetValue(), "n-one2");
    EXPECT_EQ(Document(), Loaded);
    EXPECT_FALSE(core->IsModified());
}

TEST_F(UndoCommands, NewAndOpenForgetTheHistory)
{
    for (int command : {wxID_NEW, wxID_OPEN})
    {
        SCOPED_TRACE(command == wxID_NEW ? "New" : "Open");
        const wxString path = OpenFixture("forget.xml");
        // Move, undo and move again leave the second move as the one step to undo, so there is a
        // history to forget.
        Move("two", ArveloMainFrame::ID_MOVE_UP);
        Command(ArveloMainFrame::ID_UNDO);
        Move("two", ArveloMainFrame::ID_MOVE_DOWN);
        // Saved so that neither New nor Open asks about unsaved changes, a question not expected
        // below.
        Command(wxID_SAVE);
        if (command == wxID_NEW)
            Command(wxID_NEW);
        else
            wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0));
        EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo\tCtrl+Z (off)");
        EXPECT_EQ(Item(ArveloMainFrame::ID_REDO), "Re&do\tCtrl+Shift+Z (off)");
        EXPECT_FALSE(core->IsModified());
    }
}

// A node shown in the editor gets a note record, empty or not, when it is
// left or saved. Undo and Redo show only what the change itself had shown:
// saved after either, the file is what it was before the change, or right
// after it, and a node that had no note element still has none.
TEST_F(UndoCommands, TakenBackAndMadeAgainTheFileIsAsBeforeAndAfter)
{
    const wxString markdown = ScratchPath("import.md");
    WriteFileBytes(markdown, "# Ideas\n\n# Recipes\n\nbread\n");
    struct Case
    {
        const char* change;
        // Also decides which node is shown in the editor when the first save is made.
        std::function<void()> prepare; // what the user did before, selecting the node
        std::function<void()> make;
    };
    const auto select = [this](const char* label) {
        // The label is kept as a pointer, which is enough for the string literals passed here.
        return [this, label] { Select(Node(label)); };
    };
    const Case cases[] = {
        {"import", select("one1"),
         [&] {
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                           ExpectFile(markdown));
         }},
        {"insert node", select("one1"),
         [&] { Insert(ArveloMainFrame::ID_INSERT_NODE, "one1", "new"); }},
        {"paste",
         [&] {
             // Two nodes are shown in turn, the source and the target, and both visits come before
             // the first save.
             Select(Node("two"));
             Command(ArveloMainFrame::ID_COPY_NODE);
             Select(Node("three1"));
         },
         [&] { Command(ArveloMainFrame::ID_PASTE_NODE); }},
        {"duplicate", select("two"), [&] { Command(ArveloMainFrame::ID_DUPLICATE_NODE); }},
        {"delete", select("two"),
         [&] { wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES)); }},
        {"delete everything", [&] { tree->Unselect(); },
         [&] {
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES),
                           ExpectMessage(wxID_YES));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        const wxString path = OpenFixture("note-less.xml", "note-less.xml");
        c.prepare();
        // Saving here writes the note record of the node just shown, so that record belongs to the
        // state before the change and is not mistaken for a part of it.
        Command(wxID_SAVE);
        // Raw bytes are compared because Document drops empty notes and could not tell an empty
        // note element from none.
        const std::string before = ReadFileBytes(path);
        c.make();
        Command(wxID_SAVE);
        const std::string changed = ReadFileBytes(path);
        ASSERT_NE(changed, before);

        Command(ArveloMainFrame::ID_UNDO);
        Command(wxID_SAVE);
        EXPECT_EQ(ReadFileBytes(path), before);
        Command(ArveloMainFrame::ID_REDO);
        Command(wxID_SAVE);
        EXPECT_EQ(ReadFileBytes(path), changed);
    }
}

// Typing through the display: the editor's own keys must not take it back
// past the document's history, and a word is one step.
TEST_F(UndoCommands, TheKeysTakeTypingBackAWordAtATimeThroughTheOneHistory)
{
    ASSERT_TRUE(RaiseFrame());
    struct Key
    {
        const char* what;
        int key;
        int modifiers;
        // The editor's whole text once the key has been handled.
        const char* after;
    };
    // The history starts as the move and two words. Three Ctrl+Z remove \" world\", \" hello\" and
    // the move; the third leaves the text alone. Ctrl+Shift+Z then redoes the move, and Ctrl+Y
    // brings both words back at once, as they are now a single step that the last two keys take
    // away and return.
    const Key keys[] = {
        // The blank before a word goes with it.
        {"Ctrl+Z", 'Z', wxMOD_CONTROL, "n-two hello"},
        {"Ctrl+Z again", 'Z', wxMOD_CONTROL, "n-two"},
        // Past a change of the tree the typing taken back becomes one step.
        {"Ctrl+Z past the typing: the move", 'Z', wxMOD_CONTROL, "n-two"},
        {"Ctrl+Shift+Z", 'Z', wxMOD_CONTROL | wxMOD_SHIFT, "n-two"},
        {"Ctrl+Y", 'Y', wxMOD_CONTROL, "n-two hello world"},
        {"Ctrl+Z once more", 'Z', wxMOD_CONTROL, "n-two"},
        {"Ctrl+Shift+Z again", 'Z', wxMOD_CONTROL | wxMOD_SHIFT, "n-two hello world"},
    };
    OpenFixture("keys.xml");
    Move("two", ArveloMainFrame::ID_MOVE_UP);
    // Notes are left out, as the editor's text is checked after every key and this is for the
    // order of the nodes.
    const std::string moved = Outline(*tree, tree->GetRootItem(), Notes::LeftOut);
    editor->SetInsertionPointEnd();
    TypeKeys(" hello world");
    wxUIActionSimulator keyboard;
    for (const Key& k : keys)
    {
        SCOPED_TRACE(k.what);
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == editor; }));
        keyboard.Char(k.key, k.modifiers);
        // Undoing or redoing the move leaves the text as it was, so the wait below could succeed
        // before the key was handled. Pumping the events first gives the key its turn.
        PumpEvents();
        EXPECT_TRUE(WaitFor([&] { return editor->GetValue() == k.after; })) << editor->GetValue();
        // The typed node stays selected even while its move is taken back and made again.
        EXPECT_EQ(SelectedLabel(), "two");
    }
    EXPECT_EQ(Outline(*tree, tree->GetRootItem(), Notes::LeftOut), moved);
    EXPECT_TRUE(core->IsModified());
}

// While a label is edited in place the undo keys are its text field's: the
// document and its history stay as they were behind the edit.
TEST_F(UndoCommands, TheKeysLeaveTheDocumentAloneWhileALabelIsEdited)
{
    ASSERT_TRUE(RaiseFrame());
    OpenFixture("label-keys.xml");
    // Moving two and then three up, and undoing the latter, leaves one step on either side of the
    // history. Had a key reached the document, the snapshot or an item would differ.
    Move("two", ArveloMainFrame::ID_MOVE_UP);
    Move("three", ArveloMainFrame::ID_MOVE_UP);
    Command(ArveloMainFrame::ID_UNDO);
    // Each key has a change to act on.
    const wxString undo = Item(ArveloMainFrame::ID_UNDO);
    const wxString redo = Item(ArveloMainFrame::ID_REDO);
    ASSERT_EQ(undo, "&Undo Move up\tCtrl+Z");
    ASSERT_EQ(redo, "Re&do Move up\tCtrl+Shift+Z");
    const std::string document = Document();

    const wxTreeItemId node = Node("one");
    tree->EditLabel(node);
    wxTextCtrl* const field = tree->GetEditControl();
    ASSERT_NE(field, nullptr);
    // Compares with the very control opened above, so an edit that ended or was started anew does
    // not count as still open.
    const auto editing = [&] { return tree->GetEditControl() == field; };
    field->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == field; }));
    wxUIActionSimulator keyboard;
    // Puts the caret behind the label, where the marks are looked for.
    keyboard.Char(WXK_END);
    std::string marks;
    for (const Shortcut& k : HistoryKeys)
    {
        SCOPED_TRACE(k.what);
        keyboard.Char(k.key, k.modifiers);
        // A key typed after it shows that the shortcut has been dealt with.
        keyboard.Char('x');
        // The marks grow to x, xx and xxx. Looking at the end of the text alone leaves open what
        // the shortcuts do to the rest of the field.
        marks += 'x';
        ASSERT_TRUE(WaitFor([&] { return editing() && field->GetValue().EndsWith(marks); }))
            << (editing() ? field->GetValue() : wxString("<the edit ended>"));
        EXPECT_EQ(Document(), document);
        EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), undo);
        EXPECT_EQ(Item(ArveloMainFrame::ID_REDO), redo);
    }
    // Read from the field before Return, so the label is compared with what the edit really held.
    const wxString name = field->GetValue();
    AwaitedEvent<wxTreeEvent> ended(tree, wxEVT_TREE_END_LABEL_EDIT);
    keyboard.Char(WXK_RETURN);
    ended.Wait("the end of the label edit");
    EXPECT_EQ(tree->GetItemText(node), name);
    // The finished edit enters the history as one step on top of the move, whatever keys were
    // pressed inside the field.
    EXPECT_EQ(Item(ArveloMainFrame::ID_UNDO), "&Undo Rename node\tCtrl+Z");
}
