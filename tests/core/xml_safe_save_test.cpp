/*
 * Saves a tree over files in a test folder and checks what the disk then holds: after a failure
 * the old bytes and no stray files, after a success the same permission bits and links as before.
 * A test typically builds the tree, puts OldContent where the save will land, saves, and reads the
 * folder back rather than trusting the core's word. The save helpers hand back the raised
 * exception, so a null result means success. Limits on file size and privileges last only for an
 * inner block, since the checks and the next round need to write freely.
 */
#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "core/xml_file_fixture.h"
#include "support/file_size_limit.h"
#include "support/noisy_text.h"
#include "support/without_override.h"

namespace
{
// Follows links, and masks off the file type so that only permission, set-id and sticky bits are
// left. A path that stat cannot read gives 0, which differs from the fixed modes tested here.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Uses lstat, because stat would follow the link and describe its target. A missing path counts as
// no link.
bool IsSymlink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

mode_t CurrentUmask()
{
    // The mask can only be read by setting another, so it is put back at once. It belongs to the
    // whole process: a file made between the two calls would get 022.
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Far shorter than the 4096-byte limit used below, so it can be written back even while that limit
// holds.
const std::string OldContent =
    "<?xml version=\"1.0\"?>\n<ARVr><precious>keep me</precious></ARVr>\n";
} // namespace

using SafeSave = XmlFileTest;

TEST_F(SafeSave, FullDiskLeavesTheOldFileIntact)
{
    // Big enough that no compression brings it below the size limit.
    std::mt19937 random(7);
    Add(Add(Root(), "big", NoisyText(random, 200000)), "after");
    for (int type : {0, 1, 2})
    {
        SCOPED_TRACE(type);
        // Written anew for each type, so that damage done in one round cannot show up in the next.
        WriteFileBytes(Path("notes.xml"), OldContent);
        std::unique_ptr<ArveloException> error;
        {
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.IsSet());
            error = Save("notes.xml", type);
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Utf8(error->GetMessage()),
                  "SaveXML error\n" + Path("notes.xml") + ": File too large");
        EXPECT_EQ(error->GetSeverity(), ArveloException::Warning);
        EXPECT_EQ(ReadFileBytes(Path("notes.xml")), OldContent);
        // Also fails if a half-written temporary file is left beside the target.
        EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"notes.xml"});
    }
    // Without the limit the same tree saves.
    EXPECT_EQ(Save("notes.xml"), nullptr);
    EXPECT_NE(ReadFileBytes(Path("notes.xml")), OldContent);
}

// A file with a second hard link, or in a folder that takes no new file, cannot be swapped for a
// new one without breaking the link or being refused. The save then has to overwrite it, and must
// restore it when the disk fills halfway.
TEST_F(SafeSave, FullDiskInPlacePutsTheOldFileBackAndSaysSo)
{
    std::mt19937 random(7);
    Add(Add(Root(), "big", NoisyText(random, 200000)), "after");
    struct Case
    {
        const char* what;
        bool hardLinked; // else a folder that takes no new file
        int type;
    };
    // The copy goes to the cache folder; this test's own, to see it gone.
    const char* cacheBefore = std::getenv("XDG_CACHE_HOME");
    // Copied to a string because setenv may invalidate the pointer that getenv returned.
    const std::string restoreCache = cacheBefore ? cacheBefore : "";
    setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
    const Case cases[] = {
        {"hard link, plain", true, 0},
        {"hard link, gzip", true, 1},
        {"locked folder", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string place = FreshFolder("in-place");
        const std::string target = place + "/notes.xml";
        WriteFileBytes(target, OldContent);
        // Writable by everyone, so that in the locked folder it is the folder, not the file, that
        // refuses.
        chmod(target.c_str(), 0666);
        if (c.hardLinked)
            ASSERT_EQ(link(target.c_str(), (place + "/linked.xml").c_str()), 0);
        else
            ASSERT_EQ(chmod(place.c_str(), 0555), 0);
        std::unique_ptr<ArveloException> error;
        {
            // A process that overrides permission bits, as root does, could still create files in
            // the 0555 folder, and the in-place path would not be taken.
            WithoutFileOverride user;
            ASSERT_TRUE(user.IsOk());
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.IsSet());
            error = Raised([&] { core->SaveXML(target, Root(), c.type); });
        }
        // Before the assertions, as a failed one leaves the test and the folder would stay locked.
        // It changes nothing that matters for the hard link cases.
        chmod(place.c_str(), 0755);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Utf8(error->GetMessage()),
                  "SaveXML error\n" + target +
                      ": File too large\nThe file could only be written in place; what it held "
                      "before has been put back, so it is as it was.");
        EXPECT_EQ(ReadFileBytes(target), OldContent);
        EXPECT_EQ(FolderEntries(Path("cache/Arvelo")), std::set<std::string>());
    }
    // An unset variable is not the same as an empty one, so it is removed again instead of being
    // set to "".
    if (cacheBefore)
        setenv("XDG_CACHE_HOME", restoreCache.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

TEST_F(SafeSave, FailuresLeaveEveryFileAsItWas)
{
    Add(Root(), "node", "note");
    WriteFileBytes(Path("notes.xml"), OldContent);
    ASSERT_TRUE(wxFileName::Mkdir(Path("folder.xml")));

    struct Case
    {
        std::string target;
        int type;
        std::string message;
    };
    const std::string failed = "SaveXML error\n";
    // A bad type is reported without prefix or path, even for a file that does not exist. The
    // others carry the path just as it was given: "folder.xml/" keeps its slash in the message.
    const Case cases[] = {
        {Path("notes.xml"), 3, "Invalid file type"},
        {Path("notes.xml"), -1, "Invalid file type"},
        {Path("new.xml"), 7, "Invalid file type"},
        {Path("missing-folder/new.xml"), 0,
         failed + Path("missing-folder/new.xml") + ": No such file or directory"},
        {Path("folder.xml"), 0, failed + Path("folder.xml") + ": Is a directory"},
        {Path("folder.xml") + "/", 1, failed + Path("folder.xml") + "/: Is a directory"},
        {"", 0, "SaveXML error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target + " type " + std::to_string(c.type));
        // Calls SaveXML itself, as Save puts the name inside the test folder and the empty target
        // would never arrive empty.
        std::unique_ptr<ArveloException> error =
            Raised([&] { core->SaveXML(c.target, Root(), c.type); });
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Utf8(error->GetMessage()), c.message);
        EXPECT_EQ(error->GetSeverity(), ArveloException::Warning);
        EXPECT_EQ(ReadFileBytes(Path("notes.xml")), OldContent);
        EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"notes.xml", "folder.xml"}));
        EXPECT_EQ(FolderEntries(Path("folder.xml")), std::set<std::string>());
    }
}

TEST_F(SafeSave, ReplacedFileKeepsItsPermissionBits)
{
    Add(Root(), "node", "note");
    // With the common umask of 022 a new file gets 0666 & ~022 = 0644, which is not in this list,
    // so a replacement that forgot to copy the mode is noticed.
    for (mode_t mode : {0600, 0640, 0604, 0755})
    {
        SCOPED_TRACE(mode);
        WriteFileBytes(Path("notes.xml"), OldContent);
        ASSERT_EQ(chmod(Path("notes.xml").c_str(), mode), 0);
        ASSERT_EQ(Save("notes.xml"), nullptr);
        EXPECT_NE(ReadFileBytes(Path("notes.xml")), OldContent);
        EXPECT_EQ(ModeOf(Path("notes.xml")), mode);
    }
    ASSERT_EQ(Save("fresh.xml"), nullptr);
    EXPECT_EQ(ModeOf(Path("fresh.xml")), 0666 & ~CurrentUmask());
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"notes.xml", "fresh.xml"}));
}

TEST_F(SafeSave, SymbolicLinkStaysALink)
{
    Add(Root(), "node", "note");
    ASSERT_TRUE(wxFileName::Mkdir(Path("real")));
    WriteFileBytes(Path("real/notes.xml"), OldContent);
    ASSERT_EQ(chmod(Path("real/notes.xml").c_str(), 0640), 0);

    struct Case
    {
        const char* link;
        std::string pointsTo;
    };
    // The order matters: chained.xml leads to relative.xml, which the first round makes. A
    // relative target counts from the link's own folder, not from the working directory.
    const Case cases[] = {
        {"relative.xml", "real/notes.xml"},
        {"absolute.xml", Path("real/notes.xml")},
        // A link to a link is followed to the end.
        {"chained.xml", "relative.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.link);
        // Puts the old text back, otherwise the check that the target changed would pass on the
        // previous round's save.
        WriteFileBytes(Path("real/notes.xml"), OldContent);
        ASSERT_EQ(symlink(c.pointsTo.c_str(), Path(c.link).c_str()), 0);
        ASSERT_EQ(Save(c.link, 1), nullptr);
        EXPECT_TRUE(IsSymlink(Path(c.link)));
        EXPECT_EQ(ReadFileBytes(Path(c.link)), ReadFileBytes(Path("real/notes.xml")));
        EXPECT_NE(ReadFileBytes(Path("real/notes.xml")), OldContent);
        EXPECT_EQ(ModeOf(Path("real/notes.xml")), 0640u);
        EXPECT_EQ(FolderEntries(Path("real")), std::set<std::string>{"notes.xml"});
    }

    // A dangling link gets the file it points to.
    ASSERT_EQ(symlink("real/later.xml", Path("dangling.xml").c_str()), 0);
    ASSERT_EQ(Save("dangling.xml"), nullptr);
    EXPECT_TRUE(IsSymlink(Path("dangling.xml")));
    EXPECT_EQ(FolderEntries(Path("real")), (std::set<std::string>{"notes.xml", "later.xml"}));
    // Empties the core first, so that the outline can only come from the file just loaded.
    core->NewDocument();
    ASSERT_EQ(Load(Path("dangling.xml")), nullptr);
    EXPECT_EQ(Outline(), "node=\"note\"");
}

TEST_F(SafeSave, LinkLoopIsAFailureNotAHang)
{
    Add(Root(), "node");
    ASSERT_EQ(symlink("loop-b.xml", Path("loop-a.xml").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.xml", Path("loop-b.xml").c_str()), 0);
    std::unique_ptr<ArveloException> error = Save("loop-a.xml");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(Utf8(error->GetMessage()),
              "SaveXML error\n" + Path("loop-a.xml") + ": Too many levels of symbolic links");
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"loop-a.xml", "loop-b.xml"}));
}

TEST_F(SafeSave, LongestFileNameStillSaves)
{
    Add(Root(), "node", "note");
    // 251 + 4 = 255 bytes, the longest name common Linux file systems take. A temporary name made
    // by adding to it would be refused.
    const std::string name = std::string(251, 'n') + ".xml";
    ASSERT_EQ(Save(name), nullptr);
    EXPECT_EQ(FolderEntries(folder), std::set<std::string>{name});
    core->NewDocument();
    ASSERT_EQ(Load(Path(name)), nullptr);
    EXPECT_EQ(Outline(), "node=\"note\"");
}
