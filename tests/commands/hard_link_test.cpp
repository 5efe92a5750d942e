// A notes file known by more than one name (hard links) is written in place
// on Save, so every name sees the new content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/gzip.h"
#include "support/outline.h"
#include "support/scratch.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The word struct is required, because the function stat hides the type of the same name.
struct stat StatOf(const wxString& path)
{
    struct stat info = {};
    stat(path.fn_str(), &info);
    return info;
}
} // namespace

class HardLink : public FrameTest
{
protected:
    // The copy kept while a file is rewritten in place goes once it is whole.
    static wxArrayString Backups()
    {
        wxArrayString kept;
        const wxString folder = wxString(std::getenv("XDG_CACHE_HOME")) + "/Arvelo";
        if (wxDirExists(folder))
            wxDir::GetAllFiles(folder, &kept, "*.backup", wxDIR_FILES);
        // Sorted because the lists taken before and after a save are compared item by item.
        kept.Sort();
        return kept;
    }

    // The tree as the reader finds it in the file.
    std::string OpenedOutline(const wxString& path, int filter)
    {
        // The filter is the index in the file dialog: 0 goes with the .xml file here and 1 with
        // the .gz file.
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, filter));
        EXPECT_EQ(frame->GetFileName(), path);
        return Outline(*tree, tree->GetRootItem(), Notes::Shown);
    }
};

TEST_F(HardLink, SaveReachesEveryNameOfTheFile)
{
    struct Case
    {
        const char* name;
        int filter;
    };
    const Case cases[] = {{"linked.xml", 0}, {"linked.gz", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Command(wxID_NEW);
        tree->AddNode(tree->GetRootItem(), "Shopping", false);
        const wxString path = ScratchPath(c.name);
        wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(path, c.filter));
        ASSERT_EQ(chmod(path.fn_str(), 0640), 0);
        const wxString other = ScratchPath(wxString("other-name-of-") + c.name);
        // link() fails when the new name already exists, so one left from an earlier run is
        // removed first.
        unlink(other.fn_str());
        ASSERT_EQ(link(path.fn_str(), other.fn_str()), 0);
        const struct stat before = StatOf(path);
        // Compared with the list after the save, so backups that were there already do not matter.
        const wxArrayString backupsBefore = Backups();

        Select(tree->AddNode(tree->GetRootItem(), "Garden", false));
        Type("roses");
        Command(wxID_SAVE);
        EXPECT_EQ(StatusText(), "<Save> " + path);

        const struct stat after = StatOf(path);
        // Same inode and still two links: the content was written into the existing file. Renaming
        // a new file over the path would give another inode and leave the other name with the old
        // content.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        // The mask keeps the permission bits and drops the file type, so the 0640 set above can be
        // compared directly.
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(IsGzip(ReadFileBytes(path)), c.filter == 1);
        EXPECT_EQ(ReadFileBytes(other), ReadFileBytes(path));
        EXPECT_EQ(OpenedOutline(other, c.filter), "Shopping, Garden=\"roses\"");
        EXPECT_EQ(OpenedOutline(path, c.filter), "Shopping, Garden=\"roses\"");
        EXPECT_EQ(Backups(), backupsBefore);
    }
}
