/*
 * Checks that a file identity taken at one moment can later tell whether the file at that path was
 * written to or replaced. Each check takes an identity, alters the file on disk and asks the old
 * identity about the path again. An unknown identity, from a missing file or a default object,
 * reports no change, so known ones are confirmed first. The text form is tested both for reading
 * back equal and for refusing malformed input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/file_identity.h"
#include "support/files.h"
#include "support/scratch.h"

namespace
{
// Moves the modification time, as a write a moment later would.
void SetModificationTime(const wxString& path, long seconds)
{
    // The first entry is the access time, left as it is. The second is the modification time, in
    // whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.fn_str(), times, 0), 0);
}
} // namespace

TEST(FileIdentity, AnyWriteOrReplacementElsewhereIsSeen)
{
    struct Case
    {
        const char* what;
        void (*change)(const wxString& path);
        bool changed;
    };
    const Case cases[] = {
        {"left alone", [](const wxString&) {}, false},
        {"read again", [](const wxString& path) { ReadFileBytes(path); }, false},
        {"grown", [](const wxString& path) { WriteFileBytes(path, "<ARVr>more</ARVr>"); }, true},
        {"same size, new bytes, later time",
         [](const wxString& path) {
             // Both contents are 14 bytes long, so the size cannot give the change away.
             WriteFileBytes(path, "<ARVr>b</ARVr>");
             SetModificationTime(path, 2000000000);
         },
         true},
        {"same bytes, only touched", [](const wxString& path) { SetModificationTime(path, 86400); },
         true},
        {"replaced by another file of the same bytes",
         [](const wxString& path) {
             const wxString other = path + ".new";
             WriteFileBytes(other, "<ARVr>a</ARVr>");
             // Gives the replacement the original's modification time as well as its size and
             // bytes, so that none of these reveals the swap.
             SetModificationTime(other, 1000000000);
             std::rename(other.fn_str(), path.fn_str());
         },
         true},
        // Nothing is left to overwrite: saving there loses no one's work.
        {"removed", [](const wxString& path) { std::remove(path.fn_str()); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = ScratchPath("identity.xml");
        // Recreates the starting state for every row, with fixed bytes and a fixed time, whatever
        // the row before did to the file.
        WriteFileBytes(path, "<ARVr>a</ARVr>");
        SetModificationTime(path, 1000000000);
        const ArveloFileIdentity identity = ArveloFileIdentity::Of(path);
        // An unknown identity would pass the rows that expect no change without testing anything.
        ASSERT_TRUE(identity.IsKnown());
        c.change(path);
        EXPECT_EQ(identity.ChangedAt(path), c.changed);
    }
}

TEST(FileIdentity, UnknownIdentitySeesNoChange)
{
    const wxString path = ScratchPath("identity-unknown.xml");
    // Clears a file left by an earlier run. The result is ignored because usually there is nothing
    // to remove.
    std::remove(path.fn_str());
    const ArveloFileIdentity none = ArveloFileIdentity::Of(path);
    EXPECT_FALSE(none.IsKnown());
    // A file that appears after the identity was taken does not count as changed.
    WriteFileBytes(path, "<ARVr/>");
    EXPECT_FALSE(none.ChangedAt(path));
    EXPECT_FALSE(ArveloFileIdentity().ChangedAt(path));
}

TEST(FileIdentity, TextFormReadsBackAndRejectsAnythingElse)
{
    const wxString path = ScratchPath("identity-text.xml");
    WriteFileBytes(path, "<ARVr/>");
    const ArveloFileIdentity identity = ArveloFileIdentity::Of(path);
    EXPECT_EQ(ArveloFileIdentity::FromText(identity.ToText()), identity);
    EXPECT_EQ(ArveloFileIdentity().ToText(), "none");
    // Four numbers and six are both refused, and so is a single trailing space after five. The
    // word that ToText gives for an unknown identity reads back as unknown too.
    for (const char* text :
         {"none", "", "1 2 3 4", "1 2 3 4 5 6", "1 2 3 4 x", "a b c d e", "1 2 3 4 5 "})
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ArveloFileIdentity::FromText(text).IsKnown());
    }
}
