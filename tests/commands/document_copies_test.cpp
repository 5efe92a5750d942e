// Copies the window writes of the open document (Export tree, Export note,
// Save sub tree, Save as): never over the document's own file, never more
// readable than it, in the format the name says, and offered beside it.

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "dialogs/export_tree_dialog.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/raised.h"
#include "support/test_folder.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Runs the window's copy-writing commands through their real modal dialogs and checks what reaches
// the disk. The fixture opens a notes.xml holding this text, so the expected outputs here derive
// from it: a Shopping node with the note Milk and a child Sunday, then Plans with the note Garden.
// wxTEST_DIALOG runs a command and answers its dialogs in the order listed, and the answering
// objects pass back what a dialog showed through pointers or captured references. Each test then
// compares file bytes, permission bits, status text or the values shown.
const char Notes[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<ARVr><Shopping>Milk<Sunday/></Shopping><Plans>Garden</Plans></ARVr>\n";

// Gives the folder the chooser currently shows, or an empty string when GTK reports none, so it
// can be polled while the chooser is still loading.
std::string ChooserFolder(GtkFileChooser* chooser)
{
    // GTK hands over a newly allocated string that the caller must free. It is copied into the
    // std::string first, and g_free accepts null.
    gchar* shown = gtk_file_chooser_get_current_folder(chooser);
    const std::string folder = shown ? shown : "";
    g_free(shown);
    return folder;
}

// The mask 07777 drops the file type bits and keeps the permission, set-id and sticky bits. A
// failed stat gives -1, which no real mode can equal, so a missing file fails the comparison.
// Links are followed.
int ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// The process's umask for one test, put back after it.
class Umask
{
public:
    // umask() sets the new mask and returns the old one in the same call, so the value to restore
    // is caught here. The mask belongs to the whole process, hence the need to put it back.
    explicit Umask(mode_t mask) : m_old(umask(mask)) {}
    ~Umask() { umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

/// The Export tree dialog confirmed with a path and a filter, the whole
/// document chosen or not.
class ExpectExportTree : public wxExpectModalBase<ArveloExportTreeDialog, ExpectExportTree>
{
public:
    // offeredWhole may be null when the caller does not care what the dialog first offered.
    // Otherwise it must outlive the dialog, since it is written while the dialog runs.
    ExpectExportTree(const wxString& path, int filter, bool whole, bool* offeredWhole = nullptr)
        : m_path(path), m_filter(filter), m_whole(whole), m_offeredWhole(offeredWhole)
    {
    }

protected:
    // Being const, this method reports through the pointer it holds rather than through a member
    // value. The code it returns is what the modal call gives the command, so the dialog counts as
    // confirmed without a click.
    int OnInvoked(ArveloExportTreeDialog* dialog) const override
    {
        // Read before the settings below are made, so that it is the dialog's own first choice and
        // not the test's.
        if (m_offeredWhole)
            *m_offeredWhole = dialog->IsWholeDocument();
        // The native chooser may take a path or a filter late, so each setting is waited for until
        // the dialog reports it back, and only then is the next one made.
        dialog->SetPath(m_path);
        WaitFor([&] { return dialog->GetPath() == m_path; });
        dialog->SetFilterIndex(m_filter);
        WaitFor([&] { return dialog->GetFilterIndex() == m_filter; });
        dialog->SetWholeDocument(m_whole);
        return wxID_OK;
    }

private:
    wxString m_path;
    int m_filter;
    bool m_whole;
    bool* m_offeredWhole;
};
} // namespace

class DocumentCopies : public FrameTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the assertions stop at the first step that fails.
        // GoogleTest then skips the test body, so no test runs without its document open.
        FrameTest::SetUp();
        folder = TestFolder();
        ASSERT_FALSE(folder.empty());
        document = folder + "/notes.xml";
        ASSERT_TRUE(WriteFileBytes(document, Notes));
        ASSERT_TRUE(frame->OpenFile(Path("notes.xml")));
        ASSERT_EQ(frame->GetFileName(), Path("notes.xml"));
    }

    // Joins the name to the test folder without checking that it exists, so it serves for files
    // still to be written and for names with a slash, such as alias/notes.xml.
    wxString Path(const std::string& name) const { return wxString::FromUTF8(folder + "/" + name); }

    // Selects the first top-level node, which is Shopping for the fixture's text. The tree must
    // hold at least one node. The cookie is demanded by the toolkit's enumeration and is not used
    // further.
    void SelectFirst()
    {
        wxTreeItemIdValue cookie;
        Select(tree->GetFirstChild(tree->GetRootItem(), cookie));
    }

    std::string folder;
    std::string document;
};

// Every way of naming the document's own file, through every command that
// writes a copy: refused with a message naming it, and not a byte written.
TEST_F(DocumentCopies, NoCopyIsWrittenOverTheDocumentsOwnFile)
{
    // Symbolic link targets are resolved from the link's own folder, so "notes.xml" and "." work
    // wherever the test folder lies. The hard link has no target to resolve: it is the same file
    // under a second name, with another extension.
    ASSERT_EQ(symlink("notes.xml", (folder + "/link.xml").c_str()), 0);
    ASSERT_EQ(link(document.c_str(), (folder + "/hard.md").c_str()), 0);
    ASSERT_EQ(symlink(".", (folder + "/alias").c_str()), 0);
    struct Name
    {
        const char* what;
        std::string name;
    };
    // Comparing path text would catch only the first of these. The others need the file itself to
    // be identified.
    const Name names[] = {
        {"its own name", "notes.xml"},
        {"a link to its folder", "alias/notes.xml"},
        {"a symbolic link to it", "link.xml"},
        {"a hard link to it", "hard.md"},
    };
    struct Command
    {
        const char* what;
        int id;
        int filter;
    };
    const Command commands[] = {
        {"Export tree as Markdown", ArveloMainFrame::ID_EXPORT_TREE, 0},
        {"Export tree as indented text", ArveloMainFrame::ID_EXPORT_TREE, 1},
        {"Export tree as HTML", ArveloMainFrame::ID_EXPORT_TREE, 2},
        {"Export tree as OPML", ArveloMainFrame::ID_EXPORT_TREE, 3},
        {"Export tree as a folder", ArveloMainFrame::ID_EXPORT_TREE, 4},
        {"Export note", ArveloMainFrame::ID_EXPORT_NOTE, 0},
        {"Save sub tree", ArveloMainFrame::ID_SAVE_SUB_TREE, 0},
    };
    // Shopping is selected and its note changed in the editor only, so the document on disk still
    // says Milk. This also leaves the document modified, a state that each refusal below must
    // preserve.
    SelectFirst();
    Type(" and eggs");
    for (const Command& command : commands)
    {
        for (const Name& name : names)
        {
            SCOPED_TRACE(std::string(command.what) + " onto " + name.what);
            // A marker text: a command that reported success after all would replace it.
            frame->SetStatusText("before", 0);
            ShownMessage shown;
            // The qualification is needed because the local struct Command hides the fixture's
            // method of that name. The chooser is answered first, then the warning that follows
            // it.
            wxTEST_DIALOG(FrameTest::Command(command.id),
                          ExpectFile(Path(name.name), command.filter),
                          ExpectMessage(wxID_OK, &shown));
            EXPECT_EQ(shown.count, 1);
            EXPECT_EQ(shown.caption, "Warning");
            EXPECT_NE(shown.message.find(Path(name.name)), wxString::npos) << shown.message;
            EXPECT_NE(shown.message.find("document open in this window"), wxString::npos)
                << shown.message;
            EXPECT_EQ(ReadFileBytes(document), Notes);
            EXPECT_EQ(StatusText(), "before");
            // A refused copy must not pass for a save, which would clear the modified state and
            // let the typed text be lost.
            EXPECT_TRUE(core->IsModified());
        }
    }

    // A name typed without the extension the filter adds is the same file.
    ShownMessage shown;
    // Save sub tree's first filter turns "notes" into notes.xml, so the check has to look at the
    // completed name. The message names that file and not the text typed.
    wxTEST_DIALOG(FrameTest::Command(ArveloMainFrame::ID_SAVE_SUB_TREE),
                  ExpectFile(Path("notes"), 0), ExpectMessage(wxID_OK, &shown));
    EXPECT_NE(shown.message.find(Path("notes.xml")), wxString::npos) << shown.message;
    EXPECT_EQ(ReadFileBytes(document), Notes);

    // Another name is written as before.
    wxTEST_DIALOG(FrameTest::Command(ArveloMainFrame::ID_EXPORT_NOTE),
                  ExpectFile(Path("note.txt"), 0));
    // Milk comes from the file and the rest from the editor, which shows that the refusals before
    // it cost none of the unsaved text.
    EXPECT_EQ(ReadFileBytes(folder + "/note.txt"), "Milk and eggs");
}

// A document read only in part is bound to no file, but its file is still
// the one a copy must not replace.
TEST_F(DocumentCopies, AFileReadOnlyInPartIsNotReplacedByACopyEither)
{
    // Replaces the fixture's file with one that ends inside a tag, while the earlier content is
    // still open in the window.
    ASSERT_TRUE(WriteFileBytes(document, "<ARVr><Kept>note</Kept><Cut"));
    ShownMessage warned;
    wxTEST_DIALOG(frame->OpenFile(Path("notes.xml")), ExpectMessage(wxID_OK, &warned));
    // The empty name is the precondition of this test: the refusal below cannot rest on the file
    // name the frame gives.
    ASSERT_EQ(frame->GetFileName(), "");
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_TREE), ExpectFile(Path("notes.xml"), 1),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_NE(shown.message.find(Path("notes.xml")), wxString::npos) << shown.message;
    EXPECT_EQ(ReadFileBytes(document), "<ARVr><Kept>note</Kept><Cut");
}

// Under a umask that lets others read, a file made from the document gets
// the document's own permissions at most: 0600 stays 0600, 0640 gives no
// more than 0640, and a document never saved counts as 0600.
TEST_F(DocumentCopies, CopiesAreNeverMoreReadableThanTheDocument)
{
    // Fixes the mask whatever the machine's own is, since the expected modes depend on it. The
    // object restores the old one even when an assertion returns early.
    const Umask mask(022);
    struct Copy
    {
        const char* what;
        int id;
        int filter;
        const char* extension;
    };
    const Copy copies[] = {
        {"Export note", ArveloMainFrame::ID_EXPORT_NOTE, 0, ".txt"},
        {"Save sub tree", ArveloMainFrame::ID_SAVE_SUB_TREE, 0, ".xml"},
        {"Export tree as Markdown", ArveloMainFrame::ID_EXPORT_TREE, 0, ".md"},
        {"Export tree as HTML", ArveloMainFrame::ID_EXPORT_TREE, 2, ".html"},
        // Last: the document is then the copy.
        {"Save as", wxID_SAVEAS, 0, ".xml"},
    };
    struct Document
    {
        const char* what;
        int mode; // -1: a new document, never saved
        int expected;
    };
    // The expected mode is the document's with the umask's bits removed: 0666 without 022 is 0644,
    // while 0600 and 0640 lose nothing. A copy created with the plain default of 0666 would come
    // out as 0644 and fail every row but the third.
    const Document documents[] = {
        {"a private document", 0600, 0600},
        {"a document its group reads", 0640, 0640},
        {"a document anyone may write", 0666, 0644},
        {"a new document", -1, 0600},
    };
    // Counts on across both loops, so the 20 combinations get doc1 to doc20 and copy1 to copy20.
    // No copy lands on an earlier one, whose existing mode could hide a mistake.
    int number = 0;
    for (const Document& d : documents)
    {
        for (const Copy& copy : copies)
        {
            SCOPED_TRACE(std::string(d.what) + ", " + copy.what);
            const std::string name = folder + "/doc" + std::to_string(++number) + ".xml";
            if (d.mode < 0)
            {
                // A new document needs a node with a note, because SelectFirst and the note and
                // branch commands have nothing to work on otherwise.
                Command(wxID_NEW);
                const wxTreeItemId fresh = tree->AddNode(tree->GetRootItem(), "Fresh", false);
                tree->SetItemData(fresh, new ArveloTreeItemData("fresh note"));
            }
            else
            {
                ASSERT_TRUE(WriteFileBytes(name, Notes));
                // The mode is set apart from the writing because creation is subject to the umask
                // and chmod is not: 0666 would otherwise become 0644. It is in place before the
                // document is opened.
                ASSERT_EQ(chmod(name.c_str(), static_cast<mode_t>(d.mode)), 0);
                ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(name)));
            }
            SelectFirst();
            const std::string written = folder + "/copy" + std::to_string(number) + copy.extension;
            wxTEST_DIALOG(Command(copy.id), ExpectFile(wxString::FromUTF8(written), copy.filter));
            // Ends the test here if the copy has no content, so that the mode below is that of a
            // file really written.
            ASSERT_FALSE(ReadFileBytes(written).empty()) << written;
            // The octal print makes a failure readable, as the compared values themselves are
            // shown in decimal.
            EXPECT_EQ(ModeOf(written), d.expected) << std::oct << ModeOf(written);
            if (d.mode >= 0)
            {
                EXPECT_EQ(ModeOf(name), d.mode) << "the document itself is left as it is";
            }
        }
    }
}

// The name's extension, when it is one of the formats', decides the format
// whatever filter is left selected; any other name gets the filter's.
TEST_F(DocumentCopies, ExportTreeWritesTheFormatTheNameSays)
{
    // With no node selected the export covers the whole document.
    tree->Unselect();
    struct Case
    {
        const char* typed;
        int filter;
        const char* written;
        const char* begins;
    };
    // The last extension counts, in any case: journal.HTML is HTML and keeps its spelling, while
    // journal.txt.bak ends in .bak, which is no format's, and so gains .txt. A known extension
    // also beats the folder filter, as journal.md with filter 4 shows.
    const Case cases[] = {
        {"journal.txt", 0, "journal.txt", "Shopping\n| Milk\n\tSunday\n"},
        {"journal.md", 1, "journal.md", "# Shopping\n\nMilk\n"},
        {"journal.HTML", 0, "journal.HTML", "<!DOCTYPE html>\n"},
        {"journal.md", 4, "journal.md", "# Shopping\n\nMilk\n"},
        {"journal.opml", 0, "journal.opml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml"},
        {"journal", 3, "journal.opml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml"},
        {"journal", 1, "journal.txt", "Shopping\n| Milk\n"},
        {"journal.notes", 0, "journal.notes.md", "# Shopping\n\nMilk\n"},
        {"journal.notes", 2, "journal.notes.html", "<!DOCTYPE html>\n"},
        {"journal.txt.bak", 1, "journal.txt.bak.txt", "Shopping\n| Milk\n"},
        {"book", 4, "book/arvelo-index.txt", "# Arvelo folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.typed) + " with filter " + std::to_string(c.filter));
        // The row's index, taken from its address, goes in front so that rows typing the same name
        // do not meet: the two journal.md rows become out1-journal.md and out3-journal.md. This
        // needs the loop variable to be a reference into the array.
        const std::string typed = std::string("out") + std::to_string(&c - cases) + "-" + c.typed;
        const std::string written =
            std::string("out") + std::to_string(&c - cases) + "-" + c.written;
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_TREE), ExpectFile(Path(typed), c.filter));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(ReadFileBytes(folder + "/" + written).rfind(c.begins, 0), 0u)
            << ReadFileBytes(folder + "/" + written);
        if (typed != written)
        {
            // The completed name must replace the typed one, not be written beside it. For the
            // folder row the typed name does exist, but as a directory, which wxFileExists does
            // not count.
            EXPECT_FALSE(wxFileExists(Path(typed))) << typed;
        }
    }
}

// Selecting a node no longer hides the whole document from Export tree.
TEST_F(DocumentCopies, ExportTreeOffersTheWholeDocumentBesideTheSelectedBranch)
{
    SelectFirst();
    struct Case
    {
        const char* what;
        bool whole;
        const char* expected;
    };
    const Case cases[] = {
        {"the selected branch", false, "Shopping\n| Milk\n\tSunday\n"},
        {"the whole document", true, "Shopping\n| Milk\n\tSunday\nPlans\n| Garden\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = Path(std::string(c.whole ? "whole" : "branch") + ".txt");
        // Starts as the opposite of what is expected, so the check cannot pass on a value the
        // dialog left untouched.
        bool offeredWhole = true;
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_TREE),
                      ExpectExportTree(path, 1, c.whole, &offeredWhole));
        EXPECT_FALSE(offeredWhole) << "a selected node is offered first";
        EXPECT_EQ(ReadFileBytes(path), c.expected);
    }

    // With nothing selected there is no branch to offer.
    tree->Unselect();
    bool offeredWhole = false;
    // The branch is asked for although none is selected, and the whole document is still written.
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_TREE),
                  ExpectExportTree(Path("all.txt"), 1, false, &offeredWhole));
    EXPECT_TRUE(offeredWhole);
    EXPECT_EQ(ReadFileBytes(folder + "/all.txt"), "Shopping\n| Milk\n\tSunday\nPlans\n| Garden\n");
}

// Every chooser opens in the document's folder; those that save offer a
// name made from the document or the selected node.
TEST_F(DocumentCopies, FileChoosersOpenBesideTheDocumentWithANameOffered)
{
    // Moves the working directory away, so a chooser that merely opened there would show "/" and
    // not the document's folder.
    ASSERT_EQ(chdir("/"), 0);
    SelectFirst();
    struct Case
    {
        const char* what;
        int id;
        const char* name;
    };
    const Case cases[] = {
        {"Open", wxID_OPEN, "notes.xml"},
        {"Save as", wxID_SAVEAS, "notes.xml"},
        {"Export note", ArveloMainFrame::ID_EXPORT_NOTE, "Shopping.txt"},
        // The filter picked adds its extension.
        {"Export tree", ArveloMainFrame::ID_EXPORT_TREE, "Shopping"},
        {"Save sub tree", ArveloMainFrame::ID_SAVE_SUB_TREE, "Shopping"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxString shownFolder, shownName;
        // The folder shown may arrive late, so it is waited for and then read. Cancelling writes
        // and opens nothing, which leaves the same document for the next row.
        wxTEST_DIALOG(Command(c.id), ExpectDialog<wxFileDialog>(wxID_CANCEL, [&](wxFileDialog* d) {
                          WaitFor([&] { return d->GetDirectory() == wxString::FromUTF8(folder); });
                          shownFolder = d->GetDirectory();
                          shownName = d->GetFilename();
                      }));
        EXPECT_EQ(shownFolder, wxString::FromUTF8(folder));
        EXPECT_EQ(shownName, c.name);
    }

    // Save as offers the document's own kind of file with its name.
    ASSERT_EQ(Raised([&] { core->SaveXML(Path("packed.gz"), tree->GetRootItem(), 1); }), nullptr);
    ASSERT_TRUE(frame->OpenFile(Path("packed.gz")));
    // -1 is no filter's index, so a value left unset fails the check.
    int shownFilter = -1;
    wxString shownName;
    wxTEST_DIALOG(Command(wxID_SAVEAS),
                  ExpectDialog<wxFileDialog>(wxID_CANCEL, [&](wxFileDialog* d) {
                      WaitFor([&] { return d->GetFilterIndex() == 1; });
                      shownFilter = d->GetFilterIndex();
                      shownName = d->GetFilename();
                  }));
    EXPECT_EQ(shownFilter, 1);
    EXPECT_EQ(shownName, "packed.gz");

    wxString importFolder;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                  ExpectDialog<wxFileDialog>(wxID_CANCEL, [&](wxFileDialog* d) {
                      WaitFor([&] { return d->GetDirectory() == wxString::FromUTF8(folder); });
                      importFolder = d->GetDirectory();
                  }));
    EXPECT_EQ(importFolder, wxString::FromUTF8(folder));
    // Answering No to the first question leads to the folder chooser, where Yes led to the file
    // chooser.
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_NO),
                  ExpectDialog<wxDirDialog>(wxID_CANCEL, [&](wxDirDialog* d) {
                      // The toolkit's dialog keeps the folder shown to itself.
                      auto* chooser = GTK_FILE_CHOOSER(d->GetHandle());
                      WaitFor([&] { return ChooserFolder(chooser) == folder; });
                      importFolder = wxString::FromUTF8(ChooserFolder(chooser));
                  }));
    EXPECT_EQ(importFolder, wxString::FromUTF8(folder));
}
