/*
 * Exercises the folder in which running programs keep their recovery copies, using several store
 * objects in one process to stand for several programs. A store gets its own slot when its path is
 * first asked for, and destroying the store leaves the copy behind as an orphan. Another store can
 * then claim that orphan and remove it, adopt it, set it aside or let it go again. The order in
 * which stores are created and destroyed is therefore what each test is about.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

#include <wx/filename.h>

#include "core/recovery_store.h"
#include "support/files.h"
#include "support/scratch.h"

namespace
{
// Returns a path that does not exist yet. The last folder is deleted with its contents but not
// made again, so the store has to create it, and nothing from an earlier run can turn up as an
// orphan.
std::string Folder(const char* name)
{
    const std::string folder = std::string(ScratchPath(name).fn_str()) + "/state/Arvelo";
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return folder;
}

// The content is a mere placeholder; the tests that call this look at which files exist and not at
// what they hold.
void Touch(const std::string& path)
{
    WriteFileBytes(path, "copy");
}

// Sets or unsets a variable for the length of a scope and puts the former state back at the end,
// including the state of not being set. The old value is copied because a later setenv may
// invalidate the pointer from getenv. The name is kept as a bare pointer, so it must outlive the
// object; the tests pass literals.
class Environment
{
public:
    Environment(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
} // namespace

TEST(RecoveryStore, FolderFollowsXdgStateHome)
{
    struct Case
    {
        std::optional<std::string> state;
        std::string folder;
    };
    // An empty or relative XDG_STATE_HOME counts as unset, and the folder then falls back to
    // .local/state under HOME.
    const Case cases[] = {
        {"/x/state", "/x/state/Arvelo"},
        {std::nullopt, "/h/.local/state/Arvelo"},
        {"", "/h/.local/state/Arvelo"},
        {"relative/state", "/h/.local/state/Arvelo"},
    };
    Environment home("HOME", "/h");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state.value_or("unset"));
        Environment state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(ArveloRecoveryStore::DefaultFolder(), c.folder);
    }
}

TEST(RecoveryStore, OwnSlotIsMadeOnFirstUseInAPrivateFolder)
{
    const std::string folder = Folder("private");
    ArveloRecoveryStore store(folder);
    // Constructing a store touches nothing on disk; the folder appears with the first request for
    // the own path.
    EXPECT_FALSE(wxDirExists(folder));
    const std::string copy = store.OwnCopyPath();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.rfind(folder + "/", 0), 0u);
    EXPECT_EQ(store.OwnCopyPath(), copy);
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A relative folder is refused with an empty path, as it would depend on the current
    // directory.
    EXPECT_TRUE(ArveloRecoveryStore("relative/folder").OwnCopyPath().empty());
}

TEST(RecoveryStore, RunningProgramsNeverTakeEachOthersCopies)
{
    const std::string folder = Folder("two");
    auto first = std::make_unique<ArveloRecoveryStore>(folder);
    ArveloRecoveryStore second(folder);
    // Both copies must exist as files, otherwise the empty claims below would prove nothing about
    // running owners.
    Touch(first->OwnCopyPath());
    Touch(second.OwnCopyPath());
    EXPECT_NE(first->OwnCopyPath(), second.OwnCopyPath());
    EXPECT_TRUE(first->ClaimOrphans().empty());
    EXPECT_TRUE(second.ClaimOrphans().empty());

    // The first one ends: its copy is left for whoever starts next, once.
    const std::string left = first->OwnCopyPath();
    first.reset();
    ArveloRecoveryStore third(folder);
    {
        // The claim lasts as long as this object. While it lives the third store gets nothing, and
        // the end of the block releases the copy.
        auto orphans = second.ClaimOrphans();
        ASSERT_EQ(orphans.size(), 1u);
        EXPECT_EQ(orphans[0].GetPath(), left);
        EXPECT_TRUE(third.ClaimOrphans().empty()) << "claimed twice";
    }
    // Let go of without a decision, it is there for the next claim.
    auto again = third.ClaimOrphans();
    ASSERT_EQ(again.size(), 1u);
    third.Remove(again[0]);
    EXPECT_FALSE(wxFileExists(left));
    EXPECT_TRUE(second.ClaimOrphans().empty());
    EXPECT_TRUE(wxFileExists(second.OwnCopyPath()));
}

TEST(RecoveryStore, AdoptedCopyBecomesTheProgramsOwn)
{
    const std::string folder = Folder("adopt");
    std::string left;
    {
        // The inner block ends this store before the next one starts, which turns its copy into an
        // orphan.
        ArveloRecoveryStore gone(folder);
        left = gone.OwnCopyPath();
        WriteFileBytes(left, "the document");
    }
    ArveloRecoveryStore store(folder);
    auto orphans = store.ClaimOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    // Adopting moves the content to the store's own path: the old file is gone, and a further
    // store finds no orphan because the new owner is still running.
    ASSERT_TRUE(store.Adopt(orphans[0]));
    EXPECT_FALSE(wxFileExists(left));
    EXPECT_EQ(ReadFileBytes(store.OwnCopyPath()), "the document");
    EXPECT_TRUE(ArveloRecoveryStore(folder).ClaimOrphans().empty());
    store.RemoveOwnCopy();
    EXPECT_FALSE(wxFileExists(store.OwnCopyPath()));
}

TEST(RecoveryStore, CopySetAsideIsKeptButNeverOfferedAgain)
{
    const std::string folder = Folder("aside");
    {
        ArveloRecoveryStore gone(folder);
        WriteFileBytes(gone.OwnCopyPath(), "damaged");
    }
    ArveloRecoveryStore store(folder);
    auto orphans = store.ClaimOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    const std::string aside = store.SetAside(orphans[0]);
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadFileBytes(aside), "damaged");
    EXPECT_TRUE(store.ClaimOrphans().empty());
    EXPECT_TRUE(wxFileExists(aside));
}

TEST(RecoveryStore, WhatGoneProgramsLeftHalfWrittenIsCleared)
{
    const std::string folder = Folder("leftovers");
    ArveloRecoveryStore running(folder);
    const std::string ownCopy = running.OwnCopyPath();
    // Cuts the id out from between the folder and the extension. With folder "/f" and path
    // "/f/7-ab.recovery", it starts at 3 and takes 16 - 2 - 9 - 1 = 4 characters, giving "7-ab".
    const std::string ownId = ownCopy.substr(
        folder.size() + 1, ownCopy.size() - folder.size() - std::string(".recovery").size() - 1);
    // The id inside a temporary name tells whose it is. This one belongs to a store that is still
    // alive, so it must survive, while the next two carry ids that no running store holds.
    const std::string ownTemp = folder + "/." + ownId + ".recovery.0000abcd.tmp";
    const std::string goneTemp = folder + "/.1-deadbeef.recovery.12345678.tmp";
    const std::string goneLock = folder + "/2-deadbeef.lock";
    const std::string foreign = folder + "/notes.xml";
    for (const std::string& path : {ownTemp, goneTemp, goneLock, foreign})
        Touch(path);

    ArveloRecoveryStore starting(folder);
    EXPECT_TRUE(starting.ClaimOrphans().empty());
    EXPECT_TRUE(wxFileExists(ownTemp)) << "a running program's save was cut short";
    EXPECT_FALSE(wxFileExists(goneTemp));
    EXPECT_FALSE(wxFileExists(goneLock));
    EXPECT_TRUE(wxFileExists(foreign));
}
