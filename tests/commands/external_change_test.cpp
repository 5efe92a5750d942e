// Save never writes blindly over a file another program changed since the
// document last read or wrote it.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "support/expectations.h"
#include "support/file_outline.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/scratch.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The content each opened file starts with: one node, "first", which the outlines below list
// before the added ones.
const char* const Original = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                             "<ARVr><first>one</first></ARVr>\n";
// Has a different node name from the original, so an outline or a byte comparison tells whose
// content is on disk.
const char* const Theirs = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                           "<ARVr><theirs>two</theirs></ARVr>\n";

void SetModificationTime(const wxString& path, long seconds)
{
    // The first entry is the access time, which UTIME_OMIT leaves alone. The second is the
    // modification time, in whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    utimensat(AT_FDCWD, path.fn_str(), times, 0);
}
} // namespace

class ExternalChange : public FrameTest
{
protected:
    // Gives the test a document opened from a file with known bytes and a known time. The document
    // must have no unsaved changes when this is called, since only the file dialog is answered.
    wxString OpenFresh(const wxString& name)
    {
        const wxString path = ScratchPath(name);
        WriteFileBytes(path, Original);
        // The time is set before the file is opened, so it is the one the program sees. It lies
        // far in the past: a later write gets the present time and differs even when the test runs
        // within one clock tick.
        SetModificationTime(path, 1000000000);
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0));
        EXPECT_EQ(frame->GetFileName(), path);
        return path;
    }

    // Adds one more "mine" node at each call, so the number of them in a saved file shows how many
    // changes reached it.
    void Change()
    {
        tree->AddNode(tree->GetRootItem(), "mine", false);
        core->SetModified(true);
    }
};

TEST_F(ExternalChange, IsCaughtBeforeSaveAndNoLeavesFileAndDocumentAlone)
{
    struct Case
    {
        const char* how;
        void (*change)(const wxString& path);
    };
    // The cases differ in what gives the change away. The first alters the content of the same
    // file, the second puts another file under the name, and the third moves only the time, from
    // 1000000000 to 1000000001.
    const Case cases[] = {
        {"written in place", [](const wxString& path) { WriteFileBytes(path, Theirs); }},
        {"replaced by rename",
         [](const wxString& path) {
             WriteFileBytes(path + ".new", Theirs);
             std::rename(wxString(path + ".new").fn_str(), path.fn_str());
         }},
        {"same bytes, written again later",
         [](const wxString& path) { SetModificationTime(path, 1000000001); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        // Each round reuses the same name. That works because the round before ended with a save,
        // so opening asks no question about changes.
        const wxString path = OpenFresh("changed-elsewhere.xml");
        Change();
        c.change(path);
        // Both states are taken after the outside change and before the save, so answering No can
        // be checked against them.
        const std::string onDisk = ReadFileBytes(path);
        const std::string outline = Outline(*tree, tree->GetRootItem(), Notes::LeftOut);

        ShownMessage shown;
        wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(wxID_NO, &shown));
        EXPECT_EQ(shown.message, path + "\nhas been changed by another program.\nOverwrite it?");
        EXPECT_EQ(shown.caption, "Warning");
        EXPECT_TRUE(shown.style & wxNO_DEFAULT);
        EXPECT_EQ(ReadFileBytes(path), onDisk);
        EXPECT_EQ(Outline(*tree, tree->GetRootItem(), Notes::LeftOut), outline);
        EXPECT_TRUE(core->IsModified());
        EXPECT_EQ(frame->GetFileName(), path);

        // Yes writes, and the program's own save is not taken for a change.
        wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(wxID_YES));
        // The outline holds "first" and not "theirs": Yes replaces the other program's content and
        // does not merge it.
        EXPECT_EQ(FileOutline(path), "ARVr:first, mine");
        EXPECT_FALSE(core->IsModified());
        Change();
        // No dialog is expected here, so the time and content the program itself just wrote must
        // count as known.
        Command(wxID_SAVE);
        EXPECT_EQ(FileOutline(path), "ARVr:first, mine, mine");
    }
}

TEST_F(ExternalChange, UnchangedFileIsSavedWithoutAQuestion)
{
    const wxString path = OpenFresh("untouched.xml");
    Change();
    // The file still has its old time from the opening, and that alone must not raise the
    // question.
    Command(wxID_SAVE);
    EXPECT_EQ(FileOutline(path), "ARVr:first, mine");
    Change();
    Command(wxID_SAVE);
    EXPECT_EQ(FileOutline(path), "ARVr:first, mine, mine");
}

TEST_F(ExternalChange, RemovedFileIsToldOfAndWrittenAgainOnlyOnYes)
{
    const wxString path = OpenFresh("removed-elsewhere.xml");
    Change();
    ASSERT_EQ(std::remove(path.fn_str()), 0);

    ShownMessage shown;
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(wxID_NO, &shown));
    EXPECT_EQ(shown.message, path + "\nhas been removed by another program.\nWrite it again?");
    EXPECT_EQ(shown.caption, "Warning");
    EXPECT_TRUE(shown.style & wxNO_DEFAULT);
    // No must not create the file, not even an empty one.
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_TRUE(core->IsModified());

    // Whoever could read the file before, a new one is readable by the user
    // alone, as a new document's is, whatever the umask lets others do.
    const mode_t mask = umask(022);
    // With this umask a file created with the usual 0666 would end up as 0644, so 0600 below can
    // only come from the program's own choice.
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(wxID_YES));
    // The umask belongs to the whole process, so it is put back before any check can end the test.
    umask(mask);
    EXPECT_EQ(FileOutline(path), "ARVr:first, mine");
    EXPECT_FALSE(core->IsModified());
    struct stat info;
    ASSERT_EQ(stat(path.fn_str(), &info), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u) << std::oct << (info.st_mode & 07777);
    // Written again, it is the document's file as any other.
    Change();
    Command(wxID_SAVE);
    EXPECT_EQ(FileOutline(path), "ARVr:first, mine, mine");
}

TEST_F(ExternalChange, OurOwnFailedWriteIsNoChangeByAnotherProgram)
{
    // A file with a second name is written in place; on a full disk that
    // write stops half-way, after the file was already cut, and the old
    // content is put back.
    const wxString small = ScratchPath("full-disk-in-place");
    ASSERT_TRUE(wxFileName::Mkdir(small));
    // Mounting needs rights that an ordinary user lacks, so the test is skipped where it is
    // refused.
    if (mount("tmpfs", small.fn_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    const wxString path = small + "/notes.xml";
    WriteFileBytes(path, Original);
    // The hard link gives the file its second name, which replacing it by rename would split into
    // two separate files.
    ASSERT_EQ(link(path.fn_str(), wxString(small + "/also-notes.xml").fn_str()), 0);
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0));
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "Diary", false);
    Select(node);
    wxString note;
    // The lines add up to about 180 KB, far more than the 64 KB the file system holds.
    for (int line = 0; line < 4000; ++line)
        note += wxString::Format("Line %d of a diary that fills a small disk.\n", line);
    Type(note);

    ShownMessage failure;
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(wxID_OK, &failure));
    EXPECT_TRUE(failure.message.StartsWith("SaveXML error\n" + path + ": No space left on device"))
        << failure.message;
    EXPECT_TRUE(failure.message.EndsWith("so it is as it was.")) << failure.message;
    // The original bytes must be back in full, not cut at the point where the disk ran out.
    EXPECT_EQ(ReadFileBytes(path), Original);

    // The retry asks nothing, and a note that fits is saved.
    editor->ChangeValue("A short diary.");
    // ChangeValue sends no change event, so the note is marked as edited by hand.
    editor->MarkDirty();
    Command(wxID_SAVE);
    // The bytes are read before the unmount, because the content of a tmpfs is gone with it.
    const std::string saved = ReadFileBytes(path);
    umount(small.fn_str());
    EXPECT_EQ(StatusText(), "<Save> " + path);
    EXPECT_NE(saved.find("<Diary>A short diary.</Diary>"), std::string::npos) << saved;
}

TEST_F(ExternalChange, SaveAsOntoAnotherFileIsNotAffected)
{
    const wxString path = OpenFresh("left-behind.xml");
    Change();
    // Changes the file being left behind, which would raise the question if the command were a
    // plain Save.
    WriteFileBytes(path, Theirs);
    const wxString other = ScratchPath("save-as-target.xml");
    // The result is not checked, since the file need not exist.
    std::remove(other.fn_str());
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(other, 0));
    EXPECT_EQ(FileOutline(other), "ARVr:first, mine");
    // The other program's content must survive: saving under a new name has no business with the
    // old file.
    EXPECT_EQ(ReadFileBytes(path), Theirs);
    EXPECT_EQ(frame->GetFileName(), other);
    // From now on the document belongs to the new file, which nobody changed.
    Change();
    Command(wxID_SAVE);
    EXPECT_EQ(FileOutline(other), "ARVr:first, mine, mine");
}
