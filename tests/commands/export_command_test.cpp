/*
 * Runs the export command through the main frame and checks what it leaves behind: the bytes on
 * disk, the status text, the logged errors and the modified state. The fixture selects one node
 * with a stored note, so the editor has text before a test begins. Dialogs are answered by
 * expectations wrapped around the command, and a dialog that should not appear is simply not
 * listed there. The encoding test also swaps the locale in the environment for the length of one
 * export and counts the files left in the scratch folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "support/captured_log.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Sets the user's locale for the exporter to find, and puts the old one back.
class UserLocale
{
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable changes.
    explicit UserLocale(const char* name)
    {
        if (const char* old = std::getenv("LC_ALL"))
        {
            m_had = true;
            m_old = old;
        }
        setenv("LC_ALL", name, 1);
    }
    ~UserLocale()
    {
        // A variable that was not set is removed again. Setting it to an empty string would leave
        // the environment different from how it was found.
        if (m_had)
            setenv("LC_ALL", m_old.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    // A copy would put the old value back a second time, perhaps in the middle of another test.
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

// Files in the scratch folder, hidden ones included, whose names match
// pattern: a failed export must leave no temporary file behind.
int FolderFiles(const wxString& pattern)
{
    wxArrayString names;
    // The name "x" only serves to get at the scratch folder and need not exist. Without wxDIR_DIRS
    // the search stays in that one folder, and directories are not counted as files.
    wxDir::GetAllFiles(wxPathOnly(ScratchPath("x")), &names, pattern, wxDIR_FILES | wxDIR_HIDDEN);
    return static_cast<int>(names.size());
}
} // namespace

// Starts each test with one selected node that has a note, so that the command has something to
// export.
class ExportNote : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        node = tree->AddNode(tree->GetRootItem(), "node", false);
        // The note is attached before the node is selected, so that selecting it brings the text
        // into the editor. The tree owns the data object from here on.
        tree->SetItemData(node, new ArveloTreeItemData("stored note"));
        Select(node);
    }

    /// Exports through the file dialog, answered with path.
    void Export(const wxString& path)
    {
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_NOTE), ExpectFile(path, 0));
    }

    wxTreeItemId node;
};

TEST_F(ExportNote, AsksForATextFileWithTheExportDialog)
{
    // Cancel ends the command after the checks, so nothing is written and the status text below
    // must still be the welcome line.
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_NOTE),
                  ExpectDialog<wxFileDialog>(wxID_CANCEL, [this](wxFileDialog* dialog) {
                      EXPECT_EQ(dialog->GetMessage(), "Export note");
                      EXPECT_EQ(dialog->GetWildcard(), "Text files (*.txt)|*.txt");
                      // The mask limits the comparison to these four flags, so other style bits do
                      // not matter. wxFD_OPEN is in the mask but not in the expected value, which
                      // makes an open dialog fail.
                      EXPECT_EQ(
                          dialog->GetWindowStyle() &
                              (wxFD_SAVE | wxFD_OPEN | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR),
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
                      // A new document has no folder of its own; the
                      // name offered is the node's.
                      EXPECT_EQ(dialog->GetDirectory(), "");
                      EXPECT_EQ(dialog->GetFilename(), "node.txt");
                      EXPECT_EQ(dialog->GetParent(), frame);
                  }));
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
}

TEST_F(ExportNote, WritesTheEditorsLinesAndNothingElse)
{
    // Typed text counts though it is not yet stored into the node.
    Type("\nsecond line\n\tthird, tabbed\n");
    const wxString path = ScratchPath("export-lines.txt");
    Export(path);
    // The comparison is on raw bytes, so an added byte order mark, a changed line end or an extra
    // newline at the end would show.
    EXPECT_EQ(ReadFileBytes(path), "stored note\nsecond line\n\tthird, tabbed\n");
    EXPECT_EQ(StatusText(), "<ExportNote> " + path);
}

TEST_F(ExportNote, ReplacesTheWholeOfAnExistingFile)
{
    const wxString path = ScratchPath("export-replaced.txt");
    // The old content is longer than the 11 bytes of the note. An export that wrote over the start
    // without cutting the file would leave 189 of the x characters behind.
    WriteFileBytes(path, std::string(200, 'x'));
    Export(path);
    EXPECT_EQ(ReadFileBytes(path), "stored note");
}

TEST_F(ExportNote, LeavesTheDocumentsModifiedStateAsItWas)
{
    struct Case
    {
        const char* what;
        bool typed;
    };
    const Case cases[] = {{"unsaved edits stay unsaved", true},
                          {"a clean note stays clean", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, so that the second round really starts with a clean
        // note.
        core->SetModified(false);
        if (c.typed)
            Type(" and more");
        const wxString path = ScratchPath(c.typed ? "export-typed.txt" : "export-clean.txt");
        Export(path);
        // Stops here if nothing was exported, since the state checks below would then pass without
        // proving anything.
        ASSERT_EQ(StatusText(), "<ExportNote> " + path);
        EXPECT_EQ(editor->IsModified(), c.typed);
        EXPECT_EQ(core->IsModified(), c.typed);
        if (c.typed)
        {
            // So leaving the program still asks before the edits are lost.
            ShownMessage asked;
            wxTEST_DIALOG(EXPECT_FALSE(core->ConfirmDiscard()), ExpectMessage(wxID_NO, &asked));
            EXPECT_EQ(asked.count, 1);
        }
        else
        {
            // No dialog is expected around this call: with nothing modified, the answer must come
            // without a question.
            EXPECT_TRUE(core->ConfirmDiscard());
        }
    }
}

TEST_F(ExportNote, EmptyNoteIsReportedBeforeAnyDialog)
{
    // Only the editor is emptied; the test does not touch the data attached to the node. The
    // command therefore has to judge by the editor's text.
    editor->Clear();
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_NOTE), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "Empty note!");
    EXPECT_EQ(shown.caption, "Information");
    EXPECT_EQ(shown.parent, frame);
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
}

TEST_F(ExportNote, CancelWritesNothing)
{
    const wxString path = ScratchPath("export-cancelled.txt");
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_NOTE), ExpectFile(path, 0, wxID_CANCEL));
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
}

TEST_F(ExportNote, WritesTheUsersCharacterEncodingOrNothingAtAll)
{
    struct Case
    {
        const char* what;
        const char* locale;
        const char* noteUtf8;
        const char* before; // the file's bytes before the export; null: no file
        const char* after;  // null: still no file
    };
    const Case cases[] = {
        {"UTF-8 holds every character", "C.UTF-8", "caf\xc3\xa9 \xe2\x82\xac\nna\xc3\xafve",
         "previous", "caf\xc3\xa9 \xe2\x82\xac\nna\xc3\xafve"},
        {"the C locale holds plain ASCII", "C", "plain\ntext", nullptr, "plain\ntext"},
        {"the C locale cannot hold an accent", "C", "caf\xc3\xa9", "previous", "previous"},
        {"nor the euro sign, in a new file", "C", "100 \xe2\x82\xac", nullptr, nullptr},
        {"a locale the system lacks counts as C", "xx_YY.UTF-8", "caf\xc3\xa9", nullptr, nullptr},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a file of its own, so "no file before" holds without any cleaning up.
        const wxString path = ScratchPath(wxString::Format("export-encoding-%d.txt", ++number));
        if (c.before)
            WriteFileBytes(path, c.before);
        editor->SetValue(wxString::FromUTF8(c.noteUtf8));
        // Marks the new text as unsaved, so that the check after the export can tell whether the
        // export cleared the mark.
        editor->MarkDirty();
        frame->SetStatusText("before", 0);
        CapturedLog log;
        {
            // The inner block puts the old locale back as soon as the export is over, before the
            // results are read.
            UserLocale locale(c.locale);
            Export(path);
        }
        EXPECT_TRUE(editor->IsModified());
        if (c.after)
            EXPECT_EQ(ReadFileBytes(path), c.after);
        else
            EXPECT_FALSE(wxFileExists(path));
        // A case counts as failed when no file may appear or the old bytes must survive. No case
        // exports the word "previous" itself, so the comparison is not ambiguous.
        const bool failed = c.after == nullptr || std::string(c.after) == "previous";
        if (failed)
        {
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_NE(log.Errors()[0].find(path), wxString::npos) << log.Errors()[0];
            EXPECT_EQ(StatusText(), "before");
        }
        else
        {
            EXPECT_TRUE(log.Errors().empty());
            EXPECT_EQ(StatusText(), "<ExportNote> " + path);
        }
    }
    // Cases 1 and 2 write their files and case 3 keeps its old one, while 4 and 5 leave none. A
    // leftover temporary file with this text in its name would raise the count to four.
    EXPECT_EQ(FolderFiles("*export-encoding-*"), 3); // the three written above
}

TEST_F(ExportNote, UnwritableFileGetsTheToolkitsErrorReport)
{
    const wxString path = ScratchPath("export-taken.txt");
    // A directory under the chosen name makes the write fail whatever rights the user has.
    ASSERT_TRUE(wxMkdir(path));
    CapturedLog log;
    Export(path);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(path), wxString::npos) << log.Errors()[0];
    EXPECT_TRUE(wxDirExists(path));
    EXPECT_EQ(FolderFiles("*export-taken*"), 0);
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
}
