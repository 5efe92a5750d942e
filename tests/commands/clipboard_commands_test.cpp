// Cut, Copy, Paste and Duplicate node through the real window and the real
// clipboard: what the clipboard holds in both forms, what the tree becomes,
// what Save writes, and what a paste refuses.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/clipbrd.h>
#include <wx/uiaction.h>

#include "commands/menu.h"
#include "core/branch_clipboard.h"
#include "storage/unpack_limit.h"
#include "storage/utf8.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/file_outline.h"
#include "support/notes_documents.h"
#include "support/raised.h"
#include "support/tree_drag.h"
#include "support/tree_file_fixture.h"
#include "workspace/text_ctrl.h"

namespace
{
// move-tree.xml as it stands; every node's note is "n-" and its label.
const std::string Unchanged = "one {one1, one2 {deep}}, two, three {three1}";

// Answers a sentinel when the clipboard cannot be opened, holds no text or fails to hand it over,
// so a test can compare the absence of text as an ordinary string. The locker closes the clipboard
// again on every return, which lets the window's own commands open it afterwards.
std::string ClipboardText()
{
    wxClipboardLocker open;
    wxTextDataObject text;
    if (!open || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(text))
        return "<no text>";
    return ToUtf8(text.GetText());
}

// The raw bytes of the private form, or a sentinel when that form is absent. Pointer and size are
// both passed to the string, so a NUL byte inside the data would not cut it short.
std::string ClipboardNotes()
{
    wxClipboardLocker open;
    wxCustomDataObject notes(ArveloBranchClipboard::NotesFormat());
    if (!open || !wxTheClipboard->IsSupported(notes.GetFormat()) || !wxTheClipboard->GetData(notes))
        return "<no nodes>";
    return std::string(static_cast<const char*>(notes.GetData()), notes.GetSize());
}

// The clipboard takes ownership of the object in SetData, so callers allocate it with new and
// never delete it. A failed ASSERT_TRUE here returns from this helper only; the calling test
// records the failure and runs on.
void PutOnClipboard(wxDataObject* data)
{
    wxClipboardLocker open;
    ASSERT_TRUE(!!open);
    ASSERT_TRUE(wxTheClipboard->SetData(data));
}

void PutNotes(const std::string& xml)
{
    auto* notes = new wxCustomDataObject(ArveloBranchClipboard::NotesFormat());
    // The data object copies the bytes, so the string may be a temporary of the caller.
    notes->SetData(xml.size(), xml.data());
    PutOnClipboard(notes);
}

void PutText(const std::string& utf8)
{
    PutOnClipboard(new wxTextDataObject(wxString::FromUTF8(utf8.data(), utf8.size())));
}

void ClearClipboard()
{
    wxClipboardLocker open;
    wxTheClipboard->Clear();
}

std::string Fixture(const char* name)
{
    return ReadFileBytes(wxString(ARVELO_TEST_DATA "/") + name);
}
} // namespace

class ClipboardCommands : public TreeFileTest
{
protected:
    // The clipboard belongs to the desktop and not to the fixture, so what one test leaves there
    // would otherwise still be there for the next.
    void TearDown() override
    {
        ClearClipboard();
        TreeFileTest::TearDown();
    }

    // Opens a copy of move-tree.xml under the given name and returns its path, so a test can save
    // and then read what was written. one2 lies inside one, so one is expanded first.
    wxString OpenFixture(const wxString& name)
    {
        const wxString path = OpenCopy("move-tree.xml", name);
        tree->Expand(Node("one"));
        tree->Expand(Node("one2"));
        return path;
    }

    /// The tree the clipboard's own form holds, as the XML library reads it.
    std::string ClipboardOutline()
    {
        // The sentinel goes through unchanged, so a case can expect the absence of nodes. Anything
        // else is written to a scratch file and read with FileOutline, the same reading that
        // checks saved files, hence the "ARVr:" before the expected outlines.
        const std::string notes = ClipboardNotes();
        if (notes == "<no nodes>")
            return notes;
        const wxString path = ScratchPath("clipboard.xml");
        WriteFileBytes(path, notes);
        return FileOutline(path);
    }
};

TEST_F(ClipboardCommands, EachCommandLeavesTreeClipboardAndSavedFileAsExpected)
{
    struct Case
    {
        const char* what;
        const char* node; // selected, and typed into
        std::function<void()> act;
        const char* outline;
        // Null where the case makes no claim about the selection, as after Cut.
        const char* selected;
        const char* clipboardOutline;
        const char* clipboardText;
    };
    // The text form indents by one tab for each level and puts "| " before each line of a note, so
    // deep, one level below one2, has a tab before both its label and its note. This string must
    // outlive the table below, which keeps only its c_str().
    const std::string one2Text = "one2\n| n-one2 typed\n\tdeep\n\t| n-deep\n";
    const Case cases[] = {
        {"copy", "one2", [&] { Command(ArveloMainFrame::ID_COPY_NODE); },
         "one {one1, one2 {deep}}, two, three {three1}", "one2", "ARVr:one2 {deep}",
         one2Text.c_str()},
        {"cut", "one2", [&] { Command(ArveloMainFrame::ID_CUT_NODE); },
         "one {one1}, two, three {three1}", nullptr, "ARVr:one2 {deep}", one2Text.c_str()},
        {"duplicate", "one2", [&] { Command(ArveloMainFrame::ID_DUPLICATE_NODE); },
         "one {one1, one2 {deep}, one2 {deep}}, two, three {three1}", "one2", "<no nodes>",
         "<no text>"},
        {"paste below the selected node", "three",
         [&] {
             // Copy takes three with its child, then the selection moves to one1, so the paste has
             // a target other than its source. The pasted three becomes a child of one1 while the
             // original stays at the top.
             Command(ArveloMainFrame::ID_COPY_NODE);
             Select(Node("one1"));
             Command(ArveloMainFrame::ID_PASTE_NODE);
         },
         "one {one1 {three {three1}}, one2 {deep}}, two, three {three1}", "three",
         "ARVr:three {three1}", "three\n| n-three typed\n\tthree1\n\t| n-three1\n"},
        {"paste with nothing selected, at the top", "two",
         [&] {
             // Cutting two leaves one and three at the top. With no node selected there is no
             // parent to paste below, so two comes back as the last top node, after three.
             Command(ArveloMainFrame::ID_CUT_NODE);
             tree->UnselectAll();
             Command(ArveloMainFrame::ID_PASTE_NODE);
         },
         "one {one1, one2 {deep}}, three {three1}, two", "two", "ARVr:two", "two\n| n-two typed\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Duplicate must not touch the clipboard. Its case expects both sentinels, which would
        // prove nothing if the previous case's nodes were still there.
        ClearClipboard();
        const wxString path = OpenFixture(wxString("clipboard-") + c.node + ".xml");
        Select(Node(c.node));
        // Typed, and so far only in the editor.
        Type(" typed");
        c.act();

        EXPECT_EQ(Shown(), c.outline);
        if (c.selected)
        {
            EXPECT_EQ(SelectedLabel(), c.selected);
        }
        // Both forms are checked after the same command: the nodes for their structure, the text
        // also for " typed", which shows that the command took in what was still only in the
        // editor.
        EXPECT_EQ(ClipboardOutline(), c.clipboardOutline);
        EXPECT_EQ(ClipboardText(), c.clipboardText);
        ExpectNotesWithTheirNodes(c.node);
        // Copy changes no node, yet the title is marked in that case too, because of the typed
        // text.
        EXPECT_TRUE(frame->GetTitle().StartsWith("*"));

        // The outline is compared three times: in the window, in the saved file and in the window
        // again after reopening. A node that is shown but not written, or written but not read
        // back, fails at its own step.
        Command(wxID_SAVE);
        EXPECT_EQ(FileOutline(path), "ARVr:" + std::string(c.outline));
        Reopen(path);
        EXPECT_EQ(Shown(), c.outline);
        ExpectNotesWithTheirNodes(c.node);
    }
}

TEST_F(ClipboardCommands, DuplicateSelectsTheCopyRightAfterTheOriginal)
{
    OpenFixture("duplicate.xml");
    // After the command two nodes are called one2, so the original is held by its item and the
    // copy is reached as its next sibling, not by label.
    const wxTreeItemId original = Node("one2");
    Select(original);
    Command(ArveloMainFrame::ID_DUPLICATE_NODE);
    EXPECT_EQ(tree->GetSelection(), tree->GetNextSibling(original));
    // The copy is a branch of its own: typing into it leaves the original's note alone.
    Type(" copy");
    Select(original);
    EXPECT_EQ(NoteOf(original), "n-one2");
    EXPECT_EQ(NoteOf(tree->GetNextSibling(original)), "n-one2 copy");
}

TEST_F(ClipboardCommands, PasteTakesNodesFromOtherWindowsTextAndForeignXml)
{
    struct Case
    {
        const char* what;
        std::function<void()> put;
        const char* outline;
        // The note of the first pasted node. In the text editor's outline the bare "|" is an empty
        // second line of the note, so "| note a" followed by "|" gives "note a" with a line break
        // at its end.
        const char* firstNote;
    };
    // The list from another outliner loses its bullets and its "[x]" box: "  - [x] Pears" becomes
    // Pears, one level below Groceries, and "    - ripe" goes one level below that. The XML from
    // elsewhere keeps its root element as a node, library, whereas our own root gives only its
    // children.
    const Case cases[] = {
        {"nodes copied in another window",
         [] { PutNotes("<?xml version=\"1.0\"?>\n<ARVr><x>nx<y>ny</y></x></ARVr>\n"); },
         "two {x {y}}", "nx"},
        {"an outline from a text editor", [] { PutText("a\n| note a\n|\n\tb\nc\n"); },
         "two {a {b}, c}", "note a\n"},
        {"a list indented by spaces, from another outliner",
         [] { PutText("- Groceries\n  - Apples\n  - [x] Pears\n    - ripe\n- Chores\n"); },
         "two {Groceries {Apples, Pears {ripe}}, Chores}", "<none>"},
        {"a line of text", [] { PutText("hello"); }, "two {hello}", "<none>"},
        {"an outline with old Mac line ends", [] { PutText("a\r| note a\r\tb\rc\r"); },
         "two {a {b}, c}", "note a"},
        {"text that begins with <", [] { PutText("<TODO> buy milk\r\n<b>bread</b>\r\n"); },
         "two {<TODO> buy milk, <b>bread</b>}", "<none>"},
        {"XML from elsewhere, as text", [] { PutText(Fixture("foreign-root.xml")); },
         "two {library {book {chapter}, shelf}}", "<none>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = OpenFixture("paste-kinds.xml");
        // A branch copied here first must give way to what replaced it.
        Select(Node("three"));
        Command(ArveloMainFrame::ID_COPY_NODE);
        c.put();
        Select(Node("two"));
        Command(ArveloMainFrame::ID_PASTE_NODE);

        const std::string expected =
            "one {one1, one2 {deep}}, " + std::string(c.outline) + ", three {three1}";
        EXPECT_EQ(Shown(), expected);
        wxTreeItemIdValue cookie;
        // two has no children in the fixture, so its first child is the first node pasted. When
        // several are pasted side by side, as a and c are, that first one is the selection.
        const wxTreeItemId pasted = tree->GetFirstChild(Node("two"), cookie);
        EXPECT_EQ(tree->GetSelection(), pasted);
        EXPECT_EQ(NoteOf(pasted), c.firstNote);
        EXPECT_TRUE(core->IsModified());
        Command(wxID_SAVE);
        EXPECT_EQ(FileOutline(path), "ARVr:" + expected);
    }
}

TEST_F(ClipboardCommands, AHostileClipboardIsRefusedWithAMessageAndChangesNothing)
{
    // Both loops include MaxDepth itself, so the elements nest MaxDepth + 1 deep inside the root,
    // one more than the limit's number. With a limit of 3 there would be four.
    std::string deep = "<ARVr>";
    for (std::size_t level = 0; level <= ArveloBranchClipboard::MaxDepth; ++level)
        deep += "<a>";
    for (std::size_t level = 0; level <= ArveloBranchClipboard::MaxDepth; ++level)
        deep += "</a>";
    deep += "</ARVr>";
    struct Case
    {
        const char* what;
        std::function<void()> put;
        // A part of the message that must appear in it, not the whole wording.
        const char* message;
    };
    const Case cases[] = {
        {"billion laughs as our nodes", [] { PutNotes(Fixture("hostile-billion-laughs.xml")); },
         "entities"},
        {"billion laughs as text", [] { PutText(Fixture("hostile-billion-laughs.xml")); },
         "entities"},
        {"an external entity", [] { PutNotes(Fixture("hostile-external.xml")); }, "entities"},
        {"invalid UTF-8 as our nodes", [] { PutNotes(Fixture("hostile-invalid-utf8.xml")); },
         "not well-formed"},
        {"binary data as our nodes", [] { PutNotes(Fixture("binary.png")); },
         "The clipboard's nodes"},
        {"XML cut short, as text", [] { PutText("<ARVr><a>note"); }, "not well-formed"},
        {"nodes nested too deep", [&] { PutNotes(deep); }, "levels deep"},
        {"more than the memory allows", [] { PutNotes(std::string(17 * 1000 * 1000, ' ')); },
         "too large"},
        {"an empty clipboard", [] { ClearClipboard(); }, "nothing was pasted"},
    };
    // The bound is then the smallest there is, whatever this machine has free.
    UnpackLimit::AssumeAvailable(1);
    // Opened once for all cases, since a refusal must leave the tree, the selection and the
    // modified state alone. A case that changed something would show in those after it as well.
    const wxString path = OpenFixture("hostile.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.put();
        Select(Node("two"));
        ShownMessage shown;
        // The hook answers the message box with OK, so no one has to close it. The counter is new
        // for each case, and so the count of one below belongs to this paste alone.
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_PASTE_NODE), ExpectMessage(wxID_OK, &shown));
        EXPECT_EQ(shown.count, 1);
        EXPECT_TRUE(shown.message.Contains(c.message)) << shown.message;
        EXPECT_EQ(Shown(), Unchanged);
        EXPECT_EQ(SelectedLabel(), "two");
        EXPECT_FALSE(core->IsModified());
    }
    // The assumed amount is set on the class and not on an object of this test, so it would last
    // into later tests if it were left at 1.
    UnpackLimit::AssumeAvailable(0);
}

TEST(BranchClipboard, TextThatIsNoTextIsRefused)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // 0xE9 opens a three-byte sequence that a line break cannot continue, and 0xC0 0xAF spends two
    // bytes on a character that fits in one. The NUL case gives its length, 3, because a string
    // built from the bare literal would end at "a" and be accepted as text.
    const Case cases[] = {
        {"a stray byte", "caf\xE9\n", "not valid UTF-8"},
        {"an overlong form", "a\xC0\xAF", "not valid UTF-8"},
        {"a NUL", std::string("a\0b", 3), "binary data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto error = Raised([&] { ArveloBranchClipboard::FromText(c.bytes); });
        // Must stop the test when nothing was raised, as the next line reads the error.
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->GetMessage().Contains(c.message)) << error->GetMessage();
    }
}

TEST(BranchClipboard, TextIsReadAsANotesFileOnlyWhenItBeginsAsOne)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* nodes;
    };
    // Expected nodes are listed one a line as depth, label and, where there is one, note.
    // "<ARVr/>x" begins as a notes file and is then held to that: the stray x after the root makes
    // it a refusal, not a line of text.
    const Case cases[] = {
        {"a tag of a to-do list", "<TODO> buy milk", "0 [<TODO> buy milk]\n"},
        {"markup on a line of its own", "<b>bold</b>\n\tmore", "0 [<b>bold</b>]\n1 [more]\n"},
        {"a comment alone", "<!-- x -->", "0 [<!-- x -->]\n"},
        {"an XML declaration", "<?xml version=\"1.0\"?><list><item/></list>",
         "0 [list]\n1 [item]\n"},
        // Read as a notes file, and so refused as one, not pasted as text.
        {"a document type", "<!DOCTYPE list>\n<list/>", "<refused>"},
        {"our root element after blank lines", "\r\n  <ARVr><a>n</a></ARVr>", "0 [a] = [n]\n"},
        {"our root element alone", "<ARVr/>x", "<refused>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Keeps this value if FromText raises, as the assignment is then never reached. A text
        // that is accepted against expectation fails by comparing its listing with "<refused>",
        // and one refused against expectation fails in the other branch.
        std::string shown = "<refused>";
        if (!Raised([&] { shown = Shown(ArveloBranchClipboard::FromText(c.text).document); }))
            EXPECT_EQ(shown, c.nodes);
        else
            EXPECT_STREQ(c.nodes, "<refused>");
    }
}

TEST_F(ClipboardCommands, TheKeysActOnNodesInTheTreeAndOnTextInTheEditor)
{
    wxUIActionSimulator keyboard;
    // The display sends keys to the active window only.
    frame->Raise();
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    OpenFixture("keys.xml");
    // Focus arrives through the event loop, so the key is sent only once the window really has it;
    // sent earlier it could reach the wrong control. The yield lets the key be handled, and
    // callers still wait for its result. The assertion leaves only this lambda, not the test.
    auto press = [&](wxWindow* focus, char key) {
        focus->SetFocus();
        ASSERT_TRUE(WaitFor([focus] { return wxWindow::FindFocus() == focus; }));
        keyboard.Char(key, wxMOD_CONTROL);
        wxYield();
    };

    // In the tree, on nodes.
    Select(Node("two"));
    press(tree, 'c');
    EXPECT_TRUE(WaitFor([] { return ClipboardText() == "two\n| n-two\n"; })) << ClipboardText();
    Select(Node("one1"));
    press(tree, 'v');
    // Waits for any change and compares afterwards, so a wrong result is reported with both
    // outlines and not merely as a timeout.
    EXPECT_TRUE(WaitFor([this] { return Shown() != Unchanged; }));
    EXPECT_EQ(Shown(), "one {one1 {two}, one2 {deep}}, two, three {three1}");
    // The paste left the new two selected below one1, so Cut removes that copy and not the
    // original, which brings the tree back to its first outline.
    press(tree, 'x');
    EXPECT_TRUE(WaitFor([this] { return Shown() == Unchanged; })) << Shown();
    Select(Node("three"));
    press(tree, 'd');
    EXPECT_TRUE(WaitFor([this] { return Shown() != Unchanged; }));
    EXPECT_EQ(Shown(), "one {one1, one2 {deep}}, two, three {three1}, three {three1}");

    // In the editor, on its text; the tree stays as it is.
    OpenFixture("keys-editor.xml");
    Select(Node("two"));
    // Selects "n-" of the note "n-two". Copy leaves the selection in place, so the same two
    // characters are then cut, leaving "two", and pasted at the end, giving "twon-".
    editor->SetSelection(0, 2);
    press(editor, 'c');
    EXPECT_TRUE(WaitFor([] { return ClipboardText() == "n-"; })) << ClipboardText();
    press(editor, 'x');
    EXPECT_TRUE(WaitFor([this] { return editor->GetValue() == "two"; })) << editor->GetValue();
    editor->SetInsertionPointEnd();
    press(editor, 'v');
    EXPECT_TRUE(WaitFor([this] { return editor->GetValue() == "twon-"; })) << editor->GetValue();
    EXPECT_EQ(Shown(), Unchanged);
    EXPECT_EQ(SelectedLabel(), "two");

    // Ctrl+D means no text: it is the menu's Duplicate node there too.
    press(editor, 'd');
    EXPECT_TRUE(WaitFor([this] { return Shown() != Unchanged; }));
    EXPECT_EQ(Shown(), "one {one1, one2 {deep}}, two, two, three {three1}");
    // Duplicate selects the copy, so the editor now shows the copy's note, and the edits made just
    // before must have come along with it.
    EXPECT_EQ(editor->GetValue(), "twon-");
}

TEST_F(ClipboardCommands, EachChangeIsTakenBackByOneUndoAndMadeAgainByOneRedo)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* undoLabel;
        const char* outline;
    };
    const Case cases[] = {
        {"cut", [&] { Command(ArveloMainFrame::ID_CUT_NODE); }, "Undo Cut node",
         "one {one1}, two, three {three1}"},
        {"paste",
         [&] {
             // Copy changes nothing in the tree and so must not become an undo step: the label
             // expected afterwards is Paste's, and one undo brings back the first outline.
             Command(ArveloMainFrame::ID_COPY_NODE);
             Select(Node("two"));
             Command(ArveloMainFrame::ID_PASTE_NODE);
         },
         "Undo Paste node", "one {one1, one2 {deep}}, two {one2 {deep}}, three {three1}"},
        {"paste of several nodes",
         [&] {
             // Two nodes arrive in one paste and must leave in one undo. Their notes follow the
             // fixture's pattern, "n-" and the label, so the shared check of notes holds for them
             // as well.
             PutText("a\n| n-a\nb\n| n-b\n");
             Command(ArveloMainFrame::ID_PASTE_NODE);
         },
         "Undo Paste node", "one {one1, one2 {deep, a, b}}, two, three {three1}"},
        {"duplicate", [&] { Command(ArveloMainFrame::ID_DUPLICATE_NODE); }, "Undo Duplicate node",
         "one {one1, one2 {deep}, one2 {deep}}, two, three {three1}"},
        {"drop", [&] { DragAndDrop(tree, Node("one2"), Node("three"), DropOn::Onto); },
         "Undo Drag and drop", "one {one1}, two, three {three1, one2 {deep}}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = OpenFixture("undo.xml");
        Select(Node("one2"));
        c.act();
        // Undo and redo say nothing about a change that did not happen, so the test stops here if
        // the outline is wrong.
        ASSERT_EQ(Shown(), c.outline);
        // GetLabelText strips the mnemonic and the shortcut from the menu's label, leaving the
        // words alone.
        EXPECT_EQ(wxMenuItem::GetLabelText(menu->GetLabel(ArveloMainFrame::ID_UNDO)), c.undoLabel);

        Command(ArveloMainFrame::ID_UNDO);
        EXPECT_EQ(Shown(), Unchanged);
        ExpectNotesWithTheirNodes("");
        // Undo must bring back the unmodified state along with the tree, as nothing has been saved
        // since the file was opened.
        EXPECT_FALSE(core->IsModified()) << "back where it was saved";
        Command(ArveloMainFrame::ID_REDO);
        EXPECT_EQ(Shown(), c.outline);
        EXPECT_TRUE(core->IsModified());

        // Saved after the redo, so the file must hold the nodes as they were made again, notes
        // included.
        Command(wxID_SAVE);
        EXPECT_EQ(FileOutline(path), "ARVr:" + std::string(c.outline));
        Reopen(path);
        EXPECT_EQ(Shown(), c.outline);
        ExpectNotesWithTheirNodes("");
    }
}
