// The recovery copy in the real main window: kept while changes go on,
// written by a forced close, offered by the next start, gone once the
// changes are saved or dropped.

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "app/recovery.h"
#include "app/recovery_edits.h"
#include "core/recovery_copy.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "support/tree_drag.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
using std::chrono::milliseconds;

// Gives the test its own copy to change. Calling it again with the same name puts the original
// bytes back, which the table tests use to start each row from the same document.
wxString FixtureCopy(const wxString& name)
{
    const wxString path = ScratchPath(name);
    WriteFileBytes(path, ReadFileBytes(ARVELO_TEST_DATA "/recovery-notes.xml"));
    return path;
}

// ArveloRecoveryCopy takes its paths as std::string, so the name is passed in the encoding of the
// file system and not as UTF-8 text.
std::string Path(const wxString& path)
{
    return std::string(path.fn_str());
}

// Permission bits without the file type, so a plain file of mode 0100600 gives 0600. A path that
// cannot be examined gives -1, which equals no real mode and makes the comparison fail.
int Mode(const wxString& path)
{
    struct stat info;
    return stat(path.fn_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

/// A copy left by a program that is gone, holding one node.
wxString LeaveCopy(const wxString& fileName, std::int64_t time, const std::string& label)
{
    // The store lives only as long as this call. Once it is destroyed, its copy counts as one
    // whose program has ended, and the next start offers it.
    // CopyOfAProgramStillRunningIsNotOffered holds on to its store for the opposite effect.
    ArveloRecoveryStore gone(std::string(RecoveryFolder().fn_str()));
    const wxString path(gone.OwnCopyPath().c_str(), wxConvFile);
    ArveloDocumentSnapshot document;
    ArveloDocumentSnapshot::Node node;
    node.label = wxString::FromUTF8(label);
    node.note = NoteText("note of " + label);
    document.Add(node);
    const std::atomic<bool> never(false);
    // A failed write is recorded here, but the path is returned all the same, so the calling test
    // runs on and may fail again further down.
    EXPECT_TRUE(ArveloRecoveryCopy(fileName, 0, ArveloFileIdentity(), time, document)
                    .WriteTo(Path(path), never));
    return path;
}

// The exact text of the start-up question. The time is shown in the local time zone without a
// fraction: 1700000000 reads "2023-11-14 22:13:20" where local time is UTC. Tests must therefore
// build it from the copy's own time and not from a fixed text.
wxString Question(const wxString& name, std::int64_t time)
{
    return "Unsaved changes to " + name + " were kept at " +
           wxDateTime(static_cast<time_t>(time)).FormatISOCombined(' ') + ".\nRecover them?";
}

/// The copy's document in the form of DumpDocument.
wxString DumpCopy(const ArveloRecoveryCopy& copy)
{
    // One entry per node as depth, label and note, with "-" for a node that has no note: a lone
    // top-level node gives "0|unsaved|-". The form has to stay equal to that of DumpDocument,
    // because the tests compare the two strings directly.
    wxString dump;
    for (const ArveloDocumentSnapshot::Node& node : copy.GetDocument().Nodes())
        dump << node.depth << "|" << node.label << "|"
             << (node.note ? wxString::FromUTF8(node.note->Utf8()) : wxString("-")) << "\n";
    return dump;
}

// Reads just the header, which holds the time. Call it before StartFrame, since the start takes
// the copy up and the file is then no longer under this name.
std::int64_t CopyTime(const wxString& path)
{
    ArveloRecoveryCopy header;
    EXPECT_TRUE(header.ReadFrom(Path(path), ArveloRecoveryCopy::Read::HeaderOnly));
    return header.GetTime();
}
} // namespace

class Recovery : public FrameTest
{
protected:
    // The document must be unmodified here, or the command would first ask about the changes and
    // meet a dialog that is not expected. A failed ASSERT leaves this helper only; the calling
    // test continues.
    void Open(const wxString& path)
    {
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0));
        ASSERT_EQ(frame->GetFileName(), path);
    }

    // Leaves out the copies put aside as .declined or .damaged; tests that care about those ask
    // RecoveryFiles for them.
    std::vector<wxString> Copies() const { return RecoveryFiles(".recovery"); }

    // The write may still be under way when WriteNow returns, so the folder is worth looking at
    // only after the wait.
    void WriteCopyNow()
    {
        frame->GetRecovery()->WriteNow();
        frame->GetRecovery()->WaitUntilWritten();
    }
};

TEST_F(Recovery, ChangesAreKeptInAPrivateCopyAfterAShortPause)
{
    frame->GetRecovery()->SetDelays(milliseconds(20), milliseconds(1000), milliseconds(10));
    const wxString path = FixtureCopy("kept.xml");
    Open(path);
    // Opening a file is not a change, so it must not bring a copy.
    EXPECT_TRUE(Copies().empty());
    EditLikeAUser(frame, "added");
    // A copy may come between the two edits; one follows the last of them.
    ArveloRecoveryCopy copy;
    // The order of the conditions matters: one copy must exist before Copies()[0] is used, and 8
    // nodes must be there before index 5 is. Until the added node is in the copy, index 5 is a
    // different node from the one typed into.
    auto holdsTheTyping = [&] {
        return Copies().size() == 1 && copy.ReadFrom(Path(Copies()[0])) &&
               copy.GetDocument().Nodes().size() == 8 &&
               copy.GetDocument().Nodes()[5].note->Utf8().find("typed by added") !=
                   std::string::npos;
    };
    WaitFor(holdsTheTyping);
    // The wait may also have ended by running out of time. Asking again settles that, and it fills
    // `copy` afresh for the checks below.
    ASSERT_TRUE(holdsTheTyping());

    // The copy holds the user's notes, so neither the folder nor the file may be open to other
    // accounts.
    EXPECT_EQ(Mode(RecoveryFolder()), 0700);
    EXPECT_EQ(Mode(Copies()[0]), 0600);
    EXPECT_EQ(copy.GetFileName(), path);
    EXPECT_EQ(copy.GetFileType(), 0);
    const auto& nodes = copy.GetDocument().Nodes();
    ASSERT_EQ(nodes.size(), 8u);
    // The added node takes index 4 and moves "second" to index 5. The typed line is in the copy's
    // note although the editor has not stored it in the tree yet.
    EXPECT_EQ(nodes[4].label, "added");
    EXPECT_EQ(nodes[5].note->Utf8(), "note of second\ntyped by added");
    // The document itself is as the user left it.
    EXPECT_TRUE(editor->IsModified());
    // Keeping a copy must not save: the opened file still has its original bytes.
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(ARVELO_TEST_DATA "/recovery-notes.xml"));
}

// A row for every kind of change a user can make. Each dialog on the way
// stays open until the copy's timer has nothing left to do, as it does
// while the user reads it.
TEST_F(Recovery, EveryKindOfChangeIsFollowedByACopyThatHoldsIt)
{
    frame->GetRecovery()->SetDelays(milliseconds(20), milliseconds(1000), milliseconds(10));
    // Waits until the timer has come to rest. A change made once the dialog closes must then wake
    // it again; if the timer were woken only before the dialog, no copy with the change would
    // follow. The dialog argument is unused, so the undo and redo rows can pass nullptr.
    auto linger = [this](wxDialog*) {
        EXPECT_TRUE(WaitFor([this] { return !frame->GetRecovery()->IsAwake(); }));
    };
    using Answer = ExpectDialog<wxMessageDialog>;
    // Selects a node by its label and runs a command on it. The rows for cut, copy, paste and
    // duplicate use it as well as those that move.
    auto move = [this](const char* node, int command) {
        Select(FindNode(tree, node));
        Command(command);
    };
    // `make` runs on a freshly opened fixture and must leave a document that differs from it. An
    // ASSERT inside `make` ends that function only, not the test.
    struct Case
    {
        const char* change;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"typing into a note",
         [this] {
             Select(FindNode(tree, "second"));
             // The simulator sends key presses to whichever window has the focus, so the editor
             // needs it first.
             editor->SetFocus();
             editor->SetInsertionPointEnd();
             wxUIActionSimulator().Text(" typed");
             // The key presses arrive through the event loop. Without the wait, the note could be
             // stored and dumped before the text is in the editor.
             EXPECT_TRUE(WaitFor([this] { return editor->GetValue().EndsWith(" typed"); }));
         }},
        {"renaming in place",
         [this] {
             const wxTreeItemId node = FindNode(tree, "second");
             tree->EditLabel(node);
             ASSERT_NE(tree->GetEditControl(), nullptr);
             tree->GetEditControl()->SetValue("renamed");
             // Has to listen before the edit is ended, or an event sent during EndEditLabel would
             // be missed.
             AwaitedEvent<wxTreeEvent> ended(tree, wxEVT_TREE_END_LABEL_EDIT);
             tree->EndEditLabel(node, false);
             ended.Wait("the end of the label edit");
         }},
        {"inserting a node",
         [&] {
             Select(FindNode(tree, "second"));
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE),
                           ExpectDialog<wxTextEntryDialog>(wxID_OK, [&](wxTextEntryDialog* dialog) {
                               // The text is entered before the wait, so the timer is at rest when
                               // OK is pressed and the node is inserted.
                               dialog->SetValue("inserted");
                               linger(dialog);
                           }));
         }},
        {"deleting a node",
         [&] {
             Select(FindNode(tree, "chapter"));
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), Answer(wxID_YES, linger));
         }},
        {"deleting everything through \"Use root node?\"",
         [&] {
             // With nothing selected the command asks twice, so two answers are lined up, and the
             // timer comes to rest during both.
             tree->Unselect();
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), Answer(wxID_YES, linger),
                           Answer(wxID_YES, linger));
         }},
        {"sorting the top level",
         [this] {
             // With no node selected, the command works on the top level.
             tree->Unselect();
             Command(ArveloMainFrame::ID_SORT_CHILDREN);
         }},
        {"inserting a sibling",
         [&] {
             Select(FindNode(tree, "second"));
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_SIBLING),
                           ExpectDialog<wxTextEntryDialog>(wxID_OK, [&](wxTextEntryDialog* dialog) {
                               dialog->SetValue("sibling");
                               linger(dialog);
                           }));
         }},
        {"moving up", [&] { move("second", ArveloMainFrame::ID_MOVE_UP); }},
        {"moving down", [&] { move("second", ArveloMainFrame::ID_MOVE_DOWN); }},
        {"moving left", [&] { move("chapter", ArveloMainFrame::ID_MOVE_LEFT); }},
        {"moving right", [&] { move("second", ArveloMainFrame::ID_MOVE_RIGHT); }},
        {"cutting a branch", [&] { move("chapter", ArveloMainFrame::ID_CUT_NODE); }},
        {"pasting a branch",
         [&] {
             move("chapter", ArveloMainFrame::ID_COPY_NODE);
             move("second", ArveloMainFrame::ID_PASTE_NODE);
         }},
        {"duplicating a branch", [&] { move("chapter", ArveloMainFrame::ID_DUPLICATE_NODE); }},
        {"dragging a node onto another",
         [&] {
             tree->Expand(FindNode(tree, "first"));
             Select(FindNode(tree, "second"));
             DragAndDrop(tree, FindNode(tree, "second"), FindNode(tree, "chapter"), DropOn::Onto);
         }},
        // Each waits for the copy of the change before it: the copy that
        // follows must come from the undo or the redo itself.
        {"undoing",
         [&] {
             // Two moves are needed. Undoing the second leaves the first in place, so the result
             // still differs from the opened document; after a single move the undo would lead
             // back to it, and the check that something changed would fail.
             move("second", ArveloMainFrame::ID_MOVE_UP);
             move("empty", ArveloMainFrame::ID_MOVE_UP);
             linger(nullptr);
             Command(ArveloMainFrame::ID_UNDO);
         }},
        {"redoing",
         [&] {
             // The copy awaited after the undo lacks the move, so a copy that holds the move again
             // can only come from the redo.
             move("second", ArveloMainFrame::ID_MOVE_UP);
             linger(nullptr);
             Command(ArveloMainFrame::ID_UNDO);
             linger(nullptr);
             Command(ArveloMainFrame::ID_REDO);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Open(FixtureCopy("changes.xml"));
        const wxString before = DumpDocument(tree);
        c.make();
        // Brings text still in the editor into the tree, so that the dump has it and the copy is
        // held to the same content.
        tree->StoreNote(false);
        const wxString changed = DumpDocument(tree);
        ASSERT_NE(changed, before) << "nothing was changed";
        ArveloRecoveryCopy copy;
        // One listing serves both the count and the read. A copy from an earlier stage of the
        // change can be read too, but its dump differs, so the wait goes on.
        auto holdsTheChange = [&] {
            const std::vector<wxString> copies = Copies();
            return copies.size() == 1 && copy.ReadFrom(Path(copies[0])) &&
                   DumpCopy(copy) == changed;
        };
        WaitFor(holdsTheChange);
        ASSERT_EQ(Copies().size(), 1u) << "no copy followed the change";
        EXPECT_EQ(DumpCopy(copy), changed);
        // Readies the next row: an unmodified document lets Open go ahead without a question, and
        // no copy of this row may be left to be taken for one of the next.
        core->SetModified(false);
        frame->GetRecovery()->Forget();
    }
}

TEST_F(Recovery, ForcedCloseKeepsTheChangesAndTheNextStartBringsThemBack)
{
    const wxString path = FixtureCopy("forced.xml");
    const wxString expectedFile = ScratchPath("forced-expected.xml");
    // What the document will be, and what saving it writes.
    Open(path);
    EditLikeAUser(frame, "added before the end");
    tree->StoreNote(false);
    const wxString expected = DumpDocument(tree);
    // Saved under another name, so the opened file keeps its original bytes and the second round
    // of the same edits starts from the same document.
    ASSERT_EQ(core->SaveXML(expectedFile, tree->GetRootItem(), 0), 0);
    core->SetModified(false);
    DestroyFrame();

    StartFrame();
    Open(path);
    EditLikeAUser(frame, "added before the end");
    // Long delays: only the close itself can have written the copy.
    frame->GetRecovery()->SetDelays(std::chrono::hours(1), std::chrono::hours(1),
                                    std::chrono::hours(1));
    // Confirms that the edits have not brought a copy under the earlier delays. The one found
    // after the close is then the work of the close.
    EXPECT_TRUE(Copies().empty());
    DestroyFrameKeepingCopy();
    ASSERT_EQ(Copies().size(), 1u);

    ShownMessage shown;
    const std::int64_t time = CopyTime(Copies()[0]);
    wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_YES, &shown));
    EXPECT_EQ(shown.message, Question(path, time));
    EXPECT_EQ(shown.caption, "Recovery");
    EXPECT_TRUE(shown.style & wxYES_NO);
    EXPECT_FALSE(shown.style & wxNO_DEFAULT) << "Enter must not throw the changes away";
    // The question comes up while the program is still starting, yet it must already belong to the
    // new main window.
    EXPECT_EQ(shown.parent, frame);

    EXPECT_EQ(DumpDocument(tree), expected);
    EXPECT_TRUE(tree->m_modified);
    EXPECT_EQ(frame->GetFileName(), path);
    EXPECT_EQ(frame->GetFileType(), 0);
    EXPECT_EQ(StatusText(), "<Recover> " + path);
    EXPECT_EQ(frame->GetTitle(), "*forced.xml" + wxString::FromUTF8(" \xE2\x80\x94 ") + "Arvelo");

    // No file dialog is expected: the recovered document knows its file and type, so Save writes
    // straight to it.
    Command(wxID_SAVE);
    EXPECT_EQ(StatusText(), "<Save> " + path);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(expectedFile));
    EXPECT_FALSE(tree->m_modified);
    EXPECT_TRUE(Copies().empty());
}

TEST_F(Recovery, CopyOfANewDocumentComesBackWithoutAFile)
{
    tree->AddNode(tree->GetRootItem(), "unsaved", false);
    // The tree is filled directly here and not by a command, so the mark that tells the close
    // there is something to keep is set by hand.
    core->SetModified(true);
    DestroyFrameKeepingCopy();
    ShownMessage shown;
    // at() throws when no copy was left, where [] would read past the end of an empty list.
    const std::int64_t time = CopyTime(Copies().at(0));
    wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_YES, &shown));
    EXPECT_EQ(shown.message, Question("a new document", time));
    EXPECT_EQ(DumpDocument(tree), "0|unsaved|-\n");
    EXPECT_TRUE(tree->m_modified);
    EXPECT_EQ(frame->GetFileName(), "");
}

TEST_F(Recovery, NoKeepsTheCopyAsideAndLeavesAnEmptyDocument)
{
    Open(FixtureCopy("refused.xml"));
    EditLikeAUser(frame, "refused");
    DestroyFrameKeepingCopy();
    ASSERT_EQ(Copies().size(), 1u);
    // Read before the start, because declining moves the copy to another name.
    const std::string bytes = ReadFileBytes(Copies()[0]);
    // Written long ago: its 14 days count from the answer all the same.
    const time_t longAgo = std::time(nullptr) - 20 * 24 * 3600;
    // 20 days are 1728000 seconds, more than the 1209600 of 14 days. If declining left this file
    // time in place, the last start of this test would remove the copy.
    const struct timeval times[2] = {{longAgo, 0}, {longAgo, 0}};
    ASSERT_EQ(utimes(Copies()[0].fn_str(), times), 0);
    wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_NO));
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_FALSE(tree->m_modified);
    EXPECT_EQ(frame->GetFileName(), "");
    EXPECT_TRUE(Copies().empty());
    const std::vector<wxString> declined = RecoveryFiles(".declined");
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(ReadFileBytes(declined[0]), bytes);
    EXPECT_EQ(Mode(declined[0]), 0600);
    // Nothing is offered again, and the declined copy stays over the next start.
    DestroyFrameKeepingCopy();
    StartFrame();
    EXPECT_EQ(RecoveryFiles(".declined"), declined);
}

TEST_F(Recovery, DeclinedCopiesGoAtAStartFourteenDaysLater)
{
    DestroyFrame();
    struct Case
    {
        const char* name;
        int daysOld;
        bool stays;
    };
    // 13 and 15 days lie a full day to either side of the limit, so the time the test takes cannot
    // tip the result. The 400-day-old .damaged file shows that age counts for declined copies and
    // not for damaged ones.
    const Case cases[] = {{"1-a.declined", 0, true},
                          {"2-b.declined", 13, true},
                          {"3-c.declined", 15, false},
                          {"4-d.damaged", 400, true}};
    // The folder need not exist at this point. wxPATH_MKDIR_FULL makes missing parents too and
    // succeeds when the folder is already there.
    ASSERT_TRUE(wxFileName::Mkdir(RecoveryFolder(), 0700, wxPATH_MKDIR_FULL));
    for (const Case& c : cases)
    {
        const wxString path = RecoveryFolder() + "/" + c.name;
        WriteFileBytes(path, "a copy");
        const time_t when = std::time(nullptr) - c.daysOld * 24 * 3600;
        const struct timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimes(path.fn_str(), times), 0);
    }
    StartFrame();
    for (const Case& c : cases)
        EXPECT_EQ(wxFileExists(RecoveryFolder() + "/" + c.name), c.stays) << c.name;
}

TEST_F(Recovery, SavingOrDroppingTheChangesRemovesTheCopy)
{
    struct Case
    {
        const char* action;
        std::function<void()> act;
        bool copyStays;
    };
    const wxString other = FixtureCopy("other.xml");
    // Yes lets the command go on and gives the changes up, so the copy goes. No calls the command
    // off, which is why no file dialog is expected after it, and both the changes and the copy
    // stay.
    const Case cases[] = {
        {"Save", [this] { Command(wxID_SAVE); }, false},
        {"Save as", [&] { wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(other, 0)); }, false},
        {"Open answered Yes",
         [&] { wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_YES), ExpectFile(other, 0)); },
         false},
        {"Open answered No", [this] { wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_NO)); },
         true},
        // The document stays as it was, changes and all.
        {"Open of a file that does not load",
         [this] {
             const wxString notNotes = ScratchPath("not-notes.xml");
             WriteFileBytes(notNotes, "no markup at all");
             // Three dialogs in turn: the question, the choice of file and the report of the
             // failure. As the load can fail after the Yes, the copy must not be dropped on the
             // answer alone.
             wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_YES), ExpectFile(notNotes, 0),
                           ExpectMessage(wxID_OK));
         },
         true},
        {"New answered Yes", [this] { wxTEST_DIALOG(Command(wxID_NEW), ExpectMessage(wxID_YES)); },
         false},
        {"New answered No", [this] { wxTEST_DIALOG(Command(wxID_NEW), ExpectMessage(wxID_NO)); },
         true},
        {"Exit answered Yes",
         [this] {
             wxTEST_DIALOG(Command(wxID_EXIT), ExpectMessage(wxID_YES));
             // wxWidgets destroys a closed frame later, not within Close. After this call `frame`
             // is null, which the loop below relies on.
             ReapClosedFrame();
         },
         false},
        {"Exit answered No", [this] { wxTEST_DIALOG(Command(wxID_EXIT), ExpectMessage(wxID_NO)); },
         true},
        {"Exit after Save",
         [this] {
             // Saving first leaves nothing to ask about, so the exit is expected to show no
             // dialog.
             Command(wxID_SAVE);
             Command(wxID_EXIT);
             ReapClosedFrame();
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        // The rows that exit leave no window, so the row after them needs a new one.
        if (!frame)
            StartFrame();
        Open(FixtureCopy("changed.xml"));
        EditLikeAUser(frame, "changed");
        WriteCopyNow();
        // Without a copy at this point, finding none after the action would prove nothing.
        ASSERT_EQ(Copies().size(), 1u);
        c.act();
        EXPECT_EQ(Copies().size(), c.copyStays ? 1u : 0u);
        if (!frame)
        {
            // Asks for files of any suffix: a normal exit must leave neither a copy nor anything
            // else in the folder.
            EXPECT_TRUE(RecoveryFiles().empty()) << "the program left files behind";
        }
        else
        {
            core->SetModified(false);
            frame->GetRecovery()->Forget();
        }
    }
}

TEST_F(Recovery, SeveralCopiesAreOfferedNewestFirstUntilOneIsTaken)
{
    // Written in an order that is neither newest first nor oldest first, so the right order of the
    // questions has to come from the time stored in each copy.
    const wxString oldest = LeaveCopy("/notes/oldest.xml", 1000000000, "oldest");
    const wxString newest = LeaveCopy("/notes/newest.xml", 1700000000, "newest");
    const wxString middle = LeaveCopy("/notes/middle.xml", 1500000000, "middle");
    DestroyFrameKeepingCopy();
    ShownMessage first, second;
    // Three copies but two questions: the Yes ends the offers, and the oldest is not asked about.
    wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_NO, &first), ExpectMessage(wxID_YES, &second));
    EXPECT_EQ(first.message, Question("/notes/newest.xml", 1700000000));
    EXPECT_EQ(second.message, Question("/notes/middle.xml", 1500000000));
    EXPECT_EQ(DumpDocument(tree), "0|middle|note of middle\n");
    EXPECT_EQ(frame->GetFileName(), "/notes/middle.xml");
    EXPECT_FALSE(wxFileExists(newest));
    EXPECT_FALSE(wxFileExists(middle)) << "now this program's own copy";
    EXPECT_TRUE(wxFileExists(oldest)) << "waits for a later start";
    // The oldest copy and the one this program now keeps for the recovered document. The declined
    // one has another suffix and is not counted.
    EXPECT_EQ(Copies().size(), 2u);
}

TEST_F(Recovery, DamagedCopyIsReportedAndKeptAsideNeverLoaded)
{
    struct Case
    {
        const char* what;
        std::size_t keep; // bytes of a good copy that stay; 0: not a copy at all
        bool asked;
    };
    // Garbage has no header to build a question from, so the warning comes at once. The first 200
    // bytes still hold the file name and time, so the question is asked, and the damage shows only
    // when Yes has the whole copy read.
    const Case cases[] = {{"not a copy", 0, false}, {"cut short", 200, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DestroyFrame();
        // The long label makes the copy larger than the 200 bytes kept, so the cut really removes
        // something.
        const wxString path = LeaveCopy("/notes/damaged.xml", 1600000000,
                                        "a label long enough for the cut " + std::string(300, 'x'));
        const std::string bytes = c.keep ? ReadFileBytes(path).substr(0, c.keep) : "garbage\n";
        WriteFileBytes(path, bytes);
        ShownMessage warning;
        if (c.asked)
        {
            wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_YES), ExpectMessage(wxID_OK, &warning));
        }
        else
        {
            wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_OK, &warning));
        }
        const std::vector<wxString> aside = RecoveryFiles(".damaged");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(warning.message,
                  "A recovery copy could not be read and was kept aside as\n" + aside[0]);
        EXPECT_EQ(warning.caption, "Warning");
        // The damaged copy is moved and not rewritten, so whatever can still be read in it is
        // kept.
        EXPECT_EQ(ReadFileBytes(aside[0]), bytes);
        EXPECT_TRUE(Copies().empty());
        EXPECT_EQ(tree->GetCount(), 0u);
        EXPECT_FALSE(tree->m_modified);
        EXPECT_EQ(frame->GetFileName(), "");
        // Not offered again.
        DestroyFrameKeepingCopy();
        // Expects no dialog, and also gives the next round the window it begins by destroying.
        StartFrame();
    }
}

TEST_F(Recovery, CopyOfAProgramStillRunningIsNotOffered)
{
    DestroyFrame();
    // Held by pointer so that its life can be ended halfway. While it exists, its copy counts as
    // that of a running program, although it belongs to this same process.
    auto running = std::make_unique<ArveloRecoveryStore>(std::string(RecoveryFolder().fn_str()));
    // Not a valid copy on purpose: if the start did take it up, a warning would appear where no
    // dialog is expected.
    WriteFileBytes(wxString(running->OwnCopyPath().c_str(), wxConvFile), "its copy");
    StartFrame();
    EXPECT_EQ(tree->GetCount(), 0u);
    ASSERT_EQ(Copies().size(), 1u);
    // Once it is gone, the copy is taken up: not a whole one, so it is reported.
    running.reset();
    // The store must be gone before the next start, which would otherwise pass over the copy
    // again. Its end leaves the file in place.
    DestroyFrameKeepingCopy();
    ShownMessage shown;
    wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.caption, "Warning");
}
