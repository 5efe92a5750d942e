/*
 * Drives the New, Open, Save, Save as and recent file commands through the frame and checks how
 * the file name, file type, modified flag, status text and history move together. A command
 * succeeds or leaves these as they were, so many tests compare them after a refusal, a cancelled
 * dialog or a failed write. Dialogs are answered in the order they are listed in the expectation.
 * The file type follows the dialog's filter index on Open and Save as, and the name's ending for
 * recent files. The last test shows the real GTK question box and answers it through a hook.
 */
#include <gtest/gtest.h>

#include <functional>

#include <gtk/gtk.h>

#include <wx/filename.h>
#include <wx/modalhook.h>

#include "app/main_frame.h"
#include "commands/file_commands.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/gzip.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// A plain document with two top nodes, so a count of 2 after opening shows that it was loaded.
const char* const TwoNodes = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                             "<ARVr><first>one</first><second>two</second></ARVr>\n";

// Answers the real question box, once the toolkit shows it, through `act`.
class AnswerShownQuestion : public wxModalDialogHook
{
public:
    // Registering makes the toolkit call Enter for each modal dialog until the destructor takes
    // the hook out again.
    explicit AnswerShownQuestion(std::function<void(GtkWidget*)> act) : m_act(std::move(act))
    {
        Register();
    }
    ~AnswerShownQuestion() override { Unregister(); }

    // Counts the question boxes seen, so that a test can tell a single question from none or two.
    int shown = 0;

protected:
    // Called before the dialog is shown. Returning wxID_NONE lets the dialog appear as usual,
    // whereas another value would be taken as its answer and no box would be shown.
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<wxMessageDialog*>(dialog))
            return wxID_NONE;
        ++shown;
        // The answer is put off, since the box is not on screen yet and acting on it now would
        // come too early. The queued call runs inside the dialog's own event loop, while the
        // command is still waiting and the dialog is alive.
        wxTheApp->CallAfter([this, dialog] {
            auto* box = static_cast<GtkWidget*>(dialog->GetHandle());
            // The loop may run before the window is really there, so the answer waits until GTK
            // has mapped it.
            WaitFor([&] { return gtk_widget_get_mapped(box); });
            m_act(box);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(GtkWidget*)> m_act;
};

// Puts the bytes into the scratch folder and returns the full path. By default the content is the
// plain document, whatever the name says.
wxString FreshFile(const wxString& name, const std::string& bytes = TwoNodes)
{
    wxString path = ScratchPath(name);
    WriteFileBytes(path, bytes);
    return path;
}
} // namespace

TEST(EndsWith, ComparesTheTailWithCaseAndNeedsMoreThanTheSuffix)
{
    // The rows ".gz" with ".gz" and empty with empty are false because the text must be longer
    // than the suffix: a file called just ".gz" has no name in front of the ending. "notes.GZ"
    // fails because case counts.
    struct Case
    {
        const char* text;
        const char* suffix;
        bool expected;
    } cases[] = {
        {"notes.gz", ".gz", true},    {"notes.Z", ".Z", true},  {"notes.GZ", ".gz", false},
        {".gz", ".gz", false},        {"gz", ".gz", false},     {"notes.xml", ".gz", false},
        {"/a/b.tar.gz", ".gz", true}, {"notes.z", ".Z", false}, {"", "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(EndsWith(c.text, c.suffix), c.expected) << c.text << " / " << c.suffix;
}

using FileCommands = FrameTest;

TEST_F(FileCommands, NewAsksBeforeDroppingChangesAndKeepsTheStatusText)
{
    tree->AddNode(tree->GetRootItem(), "node", false);
    // Setting the flag by hand makes the document count as changed, which gives the command a
    // reason to ask.
    tree->m_modified = true;
    frame->SetStatusText("before", 0);
    ShownMessage shown;
    // Yes means going on without the changes, so the tree must be empty afterwards.
    wxTEST_DIALOG(Command(wxID_NEW), ExpectMessage(wxID_YES, &shown));
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_FALSE(core->IsModified());
    EXPECT_EQ(StatusText(), "before");
    EXPECT_EQ(frame->GetFileName(), "");
    // Type 0 is plain XML. It goes back to that along with the name, so a new document does not
    // inherit the old one's compression.
    EXPECT_EQ(frame->GetFileType(), 0);
}

TEST_F(FileCommands, SaveOfAnEmptyNewDocumentReportsEmptyTree)
{
    ShownMessage shown;
    // Only the message is expected: with nothing to save, the command must stop before it asks for
    // a file.
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "Empty tree!");
    EXPECT_EQ(shown.caption, "Information");
}

TEST_F(FileCommands, FirstSaveAsksForAFileAndCompressedFilterSticks)
{
    tree->AddNode(tree->GetRootItem(), "node", false);
    tree->m_modified = true;
    const wxString path = ScratchPath("notes.gz");
    wxString message;
    long style = 0;
    // The 1 picks the second filter, and that index becomes the file type checked below.
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectFile(path, 1, wxID_OK, &message, &style));
    EXPECT_EQ(message, "Save document");
    EXPECT_TRUE(style & wxFD_SAVE);
    EXPECT_TRUE(style & wxFD_OVERWRITE_PROMPT);
    EXPECT_TRUE(style & wxFD_CHANGE_DIR);
    EXPECT_EQ(frame->GetFileName(), path);
    EXPECT_EQ(frame->GetFileType(), 1);
    EXPECT_EQ(StatusText(), "<Save> " + path);
    EXPECT_FALSE(core->IsModified());
    // Looks at the bytes rather than the name, since a plain file could also be called notes.gz.
    EXPECT_TRUE(IsGzip(ReadFileBytes(path)));
    EXPECT_EQ(menu->GetHistoryFile(0), path);

    // Later saves go to the same file, still compressed, without a dialog.
    tree->AddNode(tree->GetRootItem(), "second", false);
    tree->m_modified = true;
    Command(wxID_SAVE);
    EXPECT_FALSE(core->IsModified());
    EXPECT_TRUE(IsGzip(ReadFileBytes(path)));
    Command(wxID_EXIT); // saved: closes without asking
    // A closed top-level window is destroyed later by the event loop, so the pointer can still be
    // used for this check.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
}

TEST_F(FileCommands, OpenTakesTheTypeFromTheFilterNotTheContent)
{
    tree->AddNode(tree->GetRootItem(), "old", false);
    tree->m_modified = true;
    const wxString compressed = ScratchPath("packed.xml");
    // Saves with type 1 under an .xml name, so that name and content disagree and the filter alone
    // can decide.
    ASSERT_EQ(core->SaveDocument(compressed, tree->GetRootItem(), 1), 0);
    ASSERT_TRUE(IsGzip(ReadFileBytes(compressed)));

    wxString message;
    // The question about the unsaved node comes first, and only after Yes does the file dialog
    // follow.
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_YES),
                  ExpectFile(compressed, 0, wxID_OK, &message));
    EXPECT_EQ(message, "Open document");
    EXPECT_EQ(frame->GetFileName(), compressed);
    // The type is 0 although the content is compressed, and the document was still read.
    EXPECT_EQ(frame->GetFileType(), 0);
    EXPECT_EQ(StatusText(), "<Load> " + compressed);
    EXPECT_FALSE(core->IsModified());
    EXPECT_EQ(tree->GetCount(), 1u);

    // Opened through the plain filter, the next Save writes plain XML.
    tree->m_modified = true;
    Command(wxID_SAVE);
    EXPECT_FALSE(IsGzip(ReadFileBytes(compressed)));
    EXPECT_EQ(ReadFileBytes(compressed).substr(0, 5), "<?xml");
}

TEST_F(FileCommands, AnsweringNoBeforeOpenShowsNoDialogAndChangesNothing)
{
    tree->AddNode(tree->GetRootItem(), "mine", false);
    tree->m_modified = true;
    const wxString path = FreshFile("other.xml");
    menu->AddHistoryFile(path);
    menu->UpdateHistoryMenu();
    // No file dialog is listed, so No has to end the command before one is shown. The recent file
    // entry in the next line must stop at the same question.
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_NO));
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_HISTORY_FIRST), ExpectMessage(wxID_NO));
    EXPECT_EQ(tree->GetCount(), 1u);
    EXPECT_TRUE(core->IsModified());
    EXPECT_EQ(frame->GetFileName(), "");
    EXPECT_EQ(menu->GetHistory().GetCount(), 1u);
}

TEST_F(FileCommands, OpenRecentDerivesTheFileTypeFromTheName)
{
    // The files all hold the same plain XML, so the type can come only from the name. "r.GZ" gives
    // 0 because the ending is compared with its case.
    struct Case
    {
        const char* name;
        int type;
    } cases[] = {{"r.gz", 1}, {"r.Z", 2}, {"r.GZ", 0}, {"r.xml", 0}, {"r", 0}};
    for (const Case& c : cases)
    {
        const wxString path = FreshFile(c.name);
        menu->AddHistoryFile(path);
        menu->UpdateHistoryMenu();
        // The new entry is the last one, so its menu identifier is the first one plus the count
        // less one: with three entries that is ID_HISTORY_FIRST + 2.
        const int id =
            ArveloMainFrame::ID_HISTORY_FIRST + static_cast<int>(menu->GetHistory().GetCount()) - 1;
        Command(id);
        EXPECT_EQ(frame->GetFileName(), path) << c.name;
        EXPECT_EQ(frame->GetFileType(), c.type) << c.name;
        EXPECT_EQ(StatusText(), "<Load> " + path);
        EXPECT_EQ(tree->GetCount(), 2u);
        // Opening an entry must leave it in its place, or the identifier worked out for the next
        // case would hit another file.
        EXPECT_EQ(menu->GetHistoryFile(menu->GetHistory().GetCount() - 1), path);
    }
}

TEST_F(FileCommands, OpenRecentOfAVanishedFileReportsAndDropsTheEntry)
{
    const wxString kept = FreshFile("kept.xml");
    const wxString gone = FreshFile("gone.xml");
    menu->AddHistoryFile(kept);
    menu->AddHistoryFile(gone);
    menu->UpdateHistoryMenu();
    // The file goes only after the menu is built, so its entry is still there to be chosen.
    wxRemoveFile(gone);
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_HISTORY_FIRST + 1), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.caption, "Warning");
    EXPECT_FALSE(shown.message.empty());
    EXPECT_EQ(menu->GetHistory().GetCount(), 1u);
    // Dropping the entry from the list is not enough; the menu item has to go as well, or it would
    // stand for a file no longer listed.
    EXPECT_EQ(menu->GetFileMenu()->FindItem(ArveloMainFrame::ID_HISTORY_FIRST + 1), nullptr);
    EXPECT_EQ(frame->GetFileName(), "");
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
}

TEST_F(FileCommands, OpenRecentIgnoresIdentifiersWithoutAnEntry)
{
    // The history is empty here, so both ends of the identifier range are without a file and the
    // command must do nothing.
    Command(ArveloMainFrame::ID_HISTORY_LAST);
    Command(ArveloMainFrame::ID_HISTORY_FIRST);
    EXPECT_EQ(frame->GetFileName(), "");
}

TEST_F(FileCommands, FailedSaveKeepsNameTypeAndModifiedState)
{
    tree->AddNode(tree->GetRootItem(), "node", false);
    tree->m_modified = true;
    const wxString good = ScratchPath("good.xml");
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(good, 0));
    ASSERT_EQ(frame->GetFileName(), good);
    // The save before cleared the flag, so it is set again to see whether the failed save leaves
    // it alone.
    tree->m_modified = true;

    const wxString bad = ScratchPath("taken.gz");
    // A directory under that name lets the command get past the dialog and fail in the writing
    // itself.
    ASSERT_TRUE(wxFileName::Mkdir(bad));
    ShownMessage shown;
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(bad, 1), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "SaveXML error\n" + bad + ": Is a directory");
    EXPECT_EQ(shown.caption, "Warning");
    // Name and type must still belong to the good file. Had the type turned to 1, the next Save
    // would write compressed data into good.xml.
    EXPECT_EQ(frame->GetFileName(), good);
    EXPECT_EQ(frame->GetFileType(), 0);
    EXPECT_TRUE(core->IsModified());
    EXPECT_EQ(StatusText(), "<Save> " + good);
}

TEST_F(FileCommands, CancelledDialogsEndTheCommandSilently)
{
    tree->AddNode(tree->GetRootItem(), "node", false);
    tree->m_modified = true;
    // Save as goes straight to the file dialog, since it drops nothing. Open, in the next line,
    // asks about the changes first.
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile("", 0, wxID_CANCEL));
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_YES), ExpectFile("", 0, wxID_CANCEL));
    EXPECT_EQ(frame->GetFileName(), "");
    EXPECT_TRUE(core->IsModified());
    EXPECT_EQ(tree->GetCount(), 1u);
}

TEST_F(FileCommands, WrittenNotesComeBackAfterARestart)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "Shopping", false);
    Select(node);
    // The text is only typed, not stored into the node by the test, so the save has to fetch it
    // from the editor.
    Type("Milk, eggs");
    const wxString path = ScratchPath("restart.xml");
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(path, 0));

    // The item found before the restart is not used after it: the node is looked up again in the
    // reloaded tree.
    RestartFrame();
    ASSERT_NE(frame, nullptr);
    // The entry was made by Save as before the restart, so finding it here shows that the history
    // outlives the frame.
    ASSERT_EQ(menu->GetHistoryFile(0), path);
    Command(ArveloMainFrame::ID_HISTORY_FIRST);
    ASSERT_EQ(tree->GetCount(), 1u);
    wxTreeItemIdValue cookie;
    wxTreeItemId loaded = tree->GetFirstChild(tree->GetRootItem(), cookie);
    EXPECT_EQ(tree->GetItemText(loaded), "Shopping");
    // The editor shows the note of the selected node, so the loaded one must be selected before
    // the text is compared.
    Select(loaded);
    EXPECT_EQ(editor->GetValue(), "Milk, eggs");
}

TEST(FilterExtension, IsThePatternOfTheFilterAtTheIndex)
{
    const wxString documents = "Files XML (*.xml)|*.xml|Files XML compressed (*.gz)|*.gz|"
                               "Files XML compressed (*.Z)|*.Z";
    // A wildcard is a row of description and pattern pairs. Index 1 stands for the third and
    // fourth fields, whose pattern "*.gz" gives ".gz". An index outside the list, a bare "*" and a
    // filter with two patterns give an empty result, as none names one extension.
    struct Case
    {
        wxString wildcard;
        int index;
        const char* extension;
    } cases[] = {{documents, 0, ".xml"},     {documents, 1, ".gz"},
                 {documents, 2, ".Z"},       {documents, 3, ""},
                 {documents, -1, ""},        {"Text files (*.txt)|*.txt", 0, ".txt"},
                 {"All files (*)|*", 0, ""}, {"Both (*.a;*.b)|*.a;*.b", 0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(FilterExtension(c.wildcard, c.index), c.extension)
            << c.wildcard.utf8_str().data() << " #" << c.index;
}

TEST_F(FileCommands, NameTypedWithoutExtensionGetsTheFiltersOne)
{
    // The filter decides both the extension added and the compression. "typed.backup" keeps its
    // name but is still compressed, because filter 1 was chosen.
    struct Case
    {
        int command;
        const char* typed;
        int filter;
        const char* written;
        bool compressed;
    } cases[] = {
        {wxID_SAVEAS, "typed", 1, "typed.gz", true},
        {wxID_SAVEAS, "packed", 2, "packed.Z", true},
        {wxID_SAVEAS, "plain", 0, "plain.xml", false},
        // A name with an extension of its own is kept as typed.
        {wxID_SAVEAS, "typed.backup", 1, "typed.backup", true},
        {ArveloMainFrame::ID_SAVE_SUB_TREE, "part", 1, "part.gz", true},
        {ArveloMainFrame::ID_EXPORT_NOTE, "note", 0, "note.txt", false},
    };
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "node", false);
    // The sub-tree and note commands work on the selected node, so one with a note is selected
    // before the cases run.
    Select(node);
    Type("a note");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const wxString typed = ScratchPath(c.typed);
        const wxString written = ScratchPath(c.written);
        wxTEST_DIALOG(Command(c.command), ExpectFile(typed, c.filter));
        ASSERT_TRUE(wxFileExists(written));
        // For "typed.backup" both names are the same, and the check for a stray file without the
        // extension would then fail for no reason.
        if (typed != written)
        {
            EXPECT_FALSE(wxFileExists(typed));
        }
        EXPECT_EQ(IsGzip(ReadFileBytes(written)), c.compressed);
        // Only Save as ties the document to the new file. The other two commands write a copy, so
        // name, status text and history are not checked for them.
        if (c.command == wxID_SAVEAS)
        {
            EXPECT_EQ(frame->GetFileName(), written);
            EXPECT_EQ(StatusText(), "<Save> " + written);
            EXPECT_EQ(menu->GetHistoryFile(menu->GetHistory().GetCount() - 1), written);
        }
    }

    // The compressed file, reopened from the recent list, is saved compressed again.
    const wxString notes = ScratchPath("typed.gz");
    menu->AddHistoryFile(notes);
    menu->UpdateHistoryMenu();
    Command(ArveloMainFrame::ID_HISTORY_FIRST + static_cast<int>(menu->GetHistory().GetCount()) -
            1);
    ASSERT_EQ(frame->GetFileName(), notes);
    // The type is 1 again only because the added extension is in the stored name: a recent entry
    // called just "typed" would give 0.
    EXPECT_EQ(frame->GetFileType(), 1);
    tree->m_modified = true;
    Command(wxID_SAVE);
    EXPECT_FALSE(core->IsModified());
    EXPECT_TRUE(IsGzip(ReadFileBytes(notes)));
}

TEST_F(FileCommands, AddedExtensionThatNamesAnExistingFileAsksBeforeReplacingIt)
{
    tree->AddNode(tree->GetRootItem(), "node", false);
    tree->m_modified = true;
    // The typed name "existing" names no file, so the clash appears only once the filter's .gz is
    // added.
    const wxString existing = FreshFile("existing.gz", "keep me");

    ShownMessage asked;
    // The file dialog accepts the short name without a word, and the question about replacing
    // follows from the command itself.
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(ScratchPath("existing"), 1),
                  ExpectMessage(wxID_NO, &asked));
    EXPECT_EQ(asked.message,
              "The file \"existing.gz\" already exists.\nDo you want to replace it?");
    EXPECT_EQ(asked.parent, frame);
    EXPECT_TRUE(asked.style & wxNO_DEFAULT);
    // After No the old bytes, the empty file name and the modified flag must all be untouched.
    EXPECT_EQ(ReadFileBytes(existing), "keep me");
    EXPECT_EQ(frame->GetFileName(), "");
    EXPECT_TRUE(core->IsModified());

    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(ScratchPath("existing"), 1),
                  ExpectMessage(wxID_YES));
    EXPECT_EQ(frame->GetFileName(), existing);
    EXPECT_TRUE(IsGzip(ReadFileBytes(existing)));
    EXPECT_FALSE(core->IsModified());

    // A name typed with its extension was asked about by the dialog itself.
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(existing, 1));
    // Only the file dialog is listed above, so a second question about the same name would be one
    // too many.
    EXPECT_TRUE(IsGzip(ReadFileBytes(existing)));
}

// Save in the question about unsaved changes saves as Save would, asking for
// a file when there is none, and the command goes on only once it saved.
TEST_F(FileCommands, TheQuestionsSaveSavesFirstThenGoesOn)
{
    const wxString bound = ScratchPath("question-bound.xml");
    const wxString named = ScratchPath("question-named.xml");
    struct Case
    {
        const char* what;
        bool hasFile;
        int saveAsAnswer; // 0: no Save as dialog expected
        bool goesOn;
    };
    const Case cases[] = {
        {"a document with a file is saved into it", true, 0, true},
        {"a new document is saved as the file named", false, wxID_OK, true},
        {"cancelling Save as keeps the document", false, wxID_CANCEL, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // With the flag cleared, New asks nothing and empties the tree, whatever the case before
        // left behind.
        core->SetModified(false);
        Command(wxID_NEW);
        const wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "kept", false);
        // The case's own description serves as the note, so text found in a saved file can be
        // traced to that case.
        tree->SetItemData(node, new ArveloTreeItemData(c.what));
        if (c.hasFile)
        {
            // Ties the document to a file, so that Save in the question has somewhere to write
            // without asking.
            wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(bound, 0));
            Select(node);
            Type(" and typed");
        }
        tree->m_modified = true;
        wxString label;
        // The Save choice sits on the message box's help button, hence wxID_HELP as the answer.
        // The callback copies the button's label while the box still exists.
        const ExpectDialog<wxMessageDialog> answerSave(
            wxID_HELP, [&](wxMessageDialog* d) { label = d->GetHelpLabel(); });
        if (c.saveAsAnswer != 0)
        {
            wxTEST_DIALOG(Command(wxID_NEW), answerSave, ExpectFile(named, 0, c.saveAsAnswer));
        }
        else
        {
            wxTEST_DIALOG(Command(wxID_NEW), answerSave);
        }
        EXPECT_EQ(label, "_Save"); // the toolkit's mark of the mnemonic
        // If the command goes on, New has emptied the tree; if Save as was cancelled, the one node
        // must still be there.
        EXPECT_EQ(tree->GetCount(), c.goesOn ? 0u : 1u);
        EXPECT_EQ(core->IsModified(), !c.goesOn);
        const wxString saved = c.hasFile ? bound : named;
        if (c.goesOn)
        {
            // For the document with a file the typed addition is looked for, since the first save
            // already wrote the rest and finding that would prove nothing.
            EXPECT_NE(ReadFileBytes(saved).find(c.hasFile ? " and typed" : c.what),
                      std::string::npos)
                << ReadFileBytes(saved);
        }
        // Removes both files, so that a file found in the next case cannot come from this one.
        // After a cancelled dialog there may be none, hence the check.
        for (const wxString& path : {bound, named})
            if (wxFileExists(path))
                wxRemoveFile(path);
    }

    // A save that fails is no reason to drop the changes either.
    core->SetModified(false);
    Command(wxID_NEW);
    tree->AddNode(tree->GetRootItem(), "kept", false);
    tree->m_modified = true;
    const wxString taken = ScratchPath("question-taken.xml");
    // The directory makes the save fail after the user chose it, which is a different way out from
    // cancelling.
    ASSERT_TRUE(wxFileName::Mkdir(taken));
    ShownMessage failure;
    // Three dialogs in turn: the question answered with Save, the file dialog and the error
    // report. No second question follows; the exit is simply given up.
    wxTEST_DIALOG(Command(wxID_EXIT), ExpectMessage(wxID_HELP), ExpectFile(taken, 0),
                  ExpectMessage(wxID_OK, &failure));
    EXPECT_EQ(failure.caption, "Warning");
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_TRUE(core->IsModified());
}

// The toolkit's own box, not a stand-in: Return takes the default button and
// Escape closes the box, and both keep the document, as No does.
TEST_F(FileCommands, TheRealQuestionKeepsTheDocumentOnReturnAndEscape)
{
    struct Case
    {
        const char* what;
        std::function<void(GtkWidget*)> answer;
    };
    // Each answer does what the key does: Return activates the window's default widget, and Escape
    // is bound to the dialog's "close" signal.
    const Case cases[] = {
        {"Return", [](GtkWidget* box) { gtk_window_activate_default(GTK_WINDOW(box)); }},
        {"Escape", [](GtkWidget* box) { g_signal_emit_by_name(box, "close"); }},
    };
    // One node is enough for both rounds, because neither answer may drop it.
    tree->AddNode(tree->GetRootItem(), "kept", false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tree->m_modified = true;
        ShownForReal<wxMessageDialog> real;
        // Made anew in each round, so its count starts at 0 and its hook is gone before the next
        // answer is installed.
        AnswerShownQuestion answer(c.answer);
        // Returns only when the box has been closed, so the queued answer has run by the time the
        // checks below look at the result.
        Command(wxID_NEW);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(tree->GetCount(), 1u);
        EXPECT_TRUE(core->IsModified());
    }
}
