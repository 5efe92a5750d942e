// The safe file writer on its own: no window, no display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "support/files.h"
#include "support/gzip.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "storage/safe_file_writer.h"
#include "support/test_folder.h"
#include "support/without_override.h"

namespace
{
// Lists the files directly in a folder, hidden ones included, so a temporary file left behind
// shows up. Folders are left out and not searched. A missing folder gives an empty list, so a
// count of no backups holds whether or not their folder was ever made.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    wxArrayString found;
    if (wxDirExists(folder))
        wxDir::GetAllFiles(folder, &found, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& path : found)
        names.push_back(wxFileName(path).GetFullName().ToStdString());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}
} // namespace

// Gives each test a scratch folder of its own, with the cache inside it. SetUp points
// XDG_CACHE_HOME there before a test builds its writer, so that backups land where Backups()
// looks.
class SafeFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestFolder();
        ASSERT_FALSE(folder.empty()) << "no scratch folder";
        cache = folder + "/cache";
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    void TearDown() override
    {
        // Without write permission on the folder its file couldn't be removed. In tests that made
        // no such folder the chmod fails, and nothing depends on it.
        chmod((folder + "/locked").c_str(), 0755);
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    std::string Backups() const { return cache + "/Arvelo"; }

    /// A folder that takes no new file, holding a file anyone may write.
    std::string LockedFile(const std::string& bytes)
    {
        // The file has to be made before the folder loses its write permission. The final modes
        // are set with chmod because the umask would cut down those given at creation. Mode 0555
        // stops a new file beside notes.xml while 0666 leaves notes.xml itself writable, so a save
        // can go nowhere but into the existing file.
        const std::string locked = Path("locked");
        mkdir(locked.c_str(), 0755);
        const std::string file = locked + "/notes.xml";
        WriteFileBytes(file, bytes);
        chmod(file.c_str(), 0666);
        chmod(locked.c_str(), 0555);
        return file;
    }

    std::string folder;
    std::string cache;
};

TEST_F(SafeFileWriterTest, WritesPlainOrGzipAndReplacesOnlyOnCommit)
{
    for (auto compression : {SafeFileWriter::Compression::None, SafeFileWriter::Compression::Gzip})
    {
        const bool gzip = compression == SafeFileWriter::Compression::Gzip;
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        const std::string target = Path("notes.xml");
        WriteFileBytes(target, "old");
        {
            SafeFileWriter file(target, compression);
            ASSERT_TRUE(file.IsOk());
            ASSERT_TRUE(file.Write("new ", 4));
            ASSERT_TRUE(file.Write(std::string(300000, 'n').data(), 300000));
            // 300004 bytes have been handed over by now, yet the target still reads "old": the
            // switch happens in Commit.
            EXPECT_EQ(ReadFileBytes(target), "old");
            ASSERT_TRUE(file.Commit());
            EXPECT_EQ(file.GetError(), 0);
        }
        const std::string written = ReadFileBytes(target);
        EXPECT_EQ(gzip ? Gunzip(written) : written, "new " + std::string(300000, 'n'));
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"notes.xml"});
    }
}

TEST_F(SafeFileWriterTest, AFailureRecordsTheSystemsReasonAndTouchesNothing)
{
    mkdir(Path("folder.xml").c_str(), 0755);
    // The two links point at each other, so following either of them ends in ELOOP.
    symlink("loop-b", Path("loop-a").c_str());
    symlink("loop-a", Path("loop-b").c_str());
    struct Case
    {
        std::string target;
        int error;
    };
    const Case cases[] = {
        {"", ENOENT},
        {Path("missing/notes.xml"), ENOENT},
        {Path("folder.xml"), EISDIR},
        {Path("loop-a"), ELOOP},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        // The constructor already fails here. Write and Commit then refuse as well, and GetError
        // still gives the first reason after them.
        SafeFileWriter file(c.target, SafeFileWriter::Compression::None);
        EXPECT_FALSE(file.IsOk());
        EXPECT_FALSE(file.Write("x", 1));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.GetError(), c.error);
    }
    std::vector<std::string> left = Entries(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"loop-a", "loop-b"}));
    EXPECT_EQ(Entries(Path("folder.xml")).size(), 0u);
}

TEST_F(SafeFileWriterTest, ALockedFolderIsWrittenInPlaceAfterABackup)
{
    const std::string target = LockedFile("old notes");
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    {
        WithoutFileOverride user;
        ASSERT_TRUE(user.IsOk());
        SafeFileWriter file(target, SafeFileWriter::Compression::None);
        ASSERT_TRUE(file.IsOk());
        // The old file is safe in the cache before a byte of it changes.
        ASSERT_EQ(Entries(Backups()).size(), 1u);
        EXPECT_EQ(ReadFileBytes(Backups() + "/" + Entries(Backups())[0]), "old notes");
        EXPECT_EQ(ModeOf(Backups() + "/" + Entries(Backups())[0]), 0600u);
        ASSERT_TRUE(file.Write("new notes", 9));
        ASSERT_TRUE(file.Commit());
        EXPECT_TRUE(file.GetBackupPath().empty());
    }
    struct stat after;
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    // Renaming another file over the target would give the name a new inode; the same number shows
    // that the old file itself was written into.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFileBytes(target), "new notes");
    EXPECT_EQ(Entries(Backups()).size(), 0u);
}

TEST_F(SafeFileWriterTest, AFailedWriteInPlacePutsTheOldContentBack)
{
    struct Case
    {
        const char* what;
        bool hardLinked; // else a folder that takes no new file
        std::string old;
        bool commit;
        bool putBack; // else the copy is kept and named
    };
    const std::string large(200, 'o'); // beyond the limit as well
    // What decides the outcome is whether the old content fits the 64-byte limit set below. The 9
    // bytes of "old notes" can be put back; the 200 of large can't, so there the copy in the cache
    // is kept.
    const Case cases[] = {
        {"hard link, disk full", true, "old notes", true, true},
        {"locked folder, disk full", false, "old notes", true, true},
        {"locked folder, abandoned before Commit", false, "old notes", false, true},
        {"hard link, old content no longer fits", true, large, true, false},
        {"locked folder, old content no longer fits", false, large, true, false},
    };
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, which the test can check.
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the round before left: a backup kept there would break the count of one
        // below, and the locked folder needs its write permission back before its file can be
        // removed.
        chmod(Path("locked").c_str(), 0755);
        wxFileName::Rmdir(Path("locked"), wxPATH_RMDIR_RECURSIVE);
        wxFileName::Rmdir(cache, wxPATH_RMDIR_RECURSIVE);
        std::string target = Path("linked.xml");
        const std::string other = Path("other-name.xml");
        if (c.hardLinked)
        {
            std::remove(target.c_str());
            std::remove(other.c_str());
            WriteFileBytes(target, c.old);
            ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
        }
        else
            target = LockedFile(c.old);
        std::string backup;
        bool putBack = false;
        int error = 0;
        {
            WithoutFileOverride user;
            ASSERT_TRUE(user.IsOk());
            // Built before the limit is lowered, so that the 200-byte backup can still be written
            // in full. Being declared after user, it is also destroyed before it.
            SafeFileWriter file(target, SafeFileWriter::Compression::None);
            ASSERT_TRUE(file.IsOk());
            ASSERT_EQ(Entries(Backups()).size(), 1u);
            struct rlimit limit = previous;
            // Lowers just the soft limit. The hard one stays, so the process may raise the soft
            // one again afterwards without special rights.
            limit.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &limit);
            file.Write(std::string(1000, 'n').data(), 1000);
            // Without Commit the old content has to be put back as the writer goes out of scope.
            // The limit is still in force then, but 9 bytes fit.
            if (c.commit)
            {
                EXPECT_FALSE(file.Commit());
                backup = file.GetBackupPath();
                putBack = file.WasPutBack();
                error = file.GetError();
            }
        }
        setrlimit(RLIMIT_FSIZE, &previous);
        if (c.commit)
        {
            EXPECT_EQ(error, EFBIG);
            EXPECT_EQ(putBack, c.putBack);
        }
        if (c.putBack)
        {
            EXPECT_EQ(ReadFileBytes(target), c.old);
            if (c.hardLinked)
            {
                EXPECT_EQ(ReadFileBytes(other), c.old);
            }
            EXPECT_TRUE(backup.empty());
            EXPECT_EQ(Entries(Backups()).size(), 0u);
        }
        else
        {
            EXPECT_NE(ReadFileBytes(target), c.old);
            ASSERT_FALSE(backup.empty());
            EXPECT_EQ(ReadFileBytes(backup), c.old);
            EXPECT_EQ(ModeOf(backup), 0600u);
        }
    }
    std::signal(SIGXFSZ, handler);
}

TEST_F(SafeFileWriterTest, AFileTheUserMayNotWriteIsRefusedEvenInPlace)
{
    const std::string target = LockedFile("old notes");
    chmod(Path("locked").c_str(), 0755);
    chmod(target.c_str(), 0444);
    chmod(Path("locked").c_str(), 0555);
    {
        WithoutFileOverride user;
        ASSERT_TRUE(user.IsOk());
        // A locked folder allows writing in place, but a read-only file is refused in the
        // constructor, and no backup is left for it.
        SafeFileWriter file(target, SafeFileWriter::Compression::None);
        EXPECT_FALSE(file.IsOk());
        EXPECT_EQ(file.GetError(), EACCES);
    }
    EXPECT_EQ(ReadFileBytes(target), "old notes");
    EXPECT_EQ(Entries(Backups()).size(), 0u);
}

TEST_F(SafeFileWriterTest, ANewFileTakesTheModeAskedForAReplacedOneKeepsItsOwn)
{
    // A fixed umask makes the expected modes hold anywhere: 0666 with 022 taken away is 0644,
    // while 0600 loses nothing. It belongs to the whole process, so the old one is set again at
    // the end.
    const mode_t umaskBefore = umask(022);
    struct Case
    {
        const char* what;
        int existingMode; // 0: no file yet
        int newFileMode;
        mode_t expected;
    };
    // A replaced file keeps its mode in both directions: 0640 isn't narrowed to 0600, nor 0600
    // widened to 0644.
    const Case cases[] = {{"new, private", 0, 0600, 0600},
                          {"new, as a plain create", 0, 0666, 0644},
                          {"replaced, private asked", 0640, 0600, 0640},
                          {"replaced, plain asked", 0600, 0666, 0600}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string target = Path("mode.xml");
        // Removes the file of the case before, so that existingMode 0 really means no file.
        std::remove(target.c_str());
        if (c.existingMode)
        {
            WriteFileBytes(target, "old");
            chmod(target.c_str(), static_cast<mode_t>(c.existingMode));
        }
        SafeFileWriter file(target, SafeFileWriter::Compression::None, c.newFileMode);
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(ModeOf(target), c.expected);
    }
    umask(umaskBefore);
}
