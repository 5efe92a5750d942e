/*
 * Drives the writer that saves recovery copies in the background. Each test hands over copies with
 * Submit, then waits or cancels, and afterwards judges the outcome by the label found in the
 * target, the entries of its folder and the count of failures. Checks on the disk come after
 * WaitUntilIdle or Cancel, since before that a write may still be under way.
 */
#include <gtest/gtest.h>

#include <wx/filename.h>

#include "core/recovery_copy.h"
#include "core/recovery_writer.h"
#include "core/xml_file_fixture.h"
#include "support/files.h"
#include "support/scratch.h"

namespace
{
// Large enough that a write is still going on when the test acts.
std::unique_ptr<const ArveloRecoveryCopy> CopyNamed(const std::string& label)
{
    ArveloDocumentSnapshot document;
    const NoteText note(std::string(10000, 'n'));
    // 2000 nodes with notes of 10000 bytes come to about 20 MB of note text. All nodes bear the
    // same label, so reading the first one is enough to tell which copy was written.
    for (int i = 0; i < 2000; ++i)
    {
        ArveloDocumentSnapshot::Node node;
        node.label = label;
        node.note = note;
        document.Add(node);
    }
    return std::make_unique<ArveloRecoveryCopy>("/" + label, 0, ArveloFileIdentity(), 1,
                                                std::move(document));
}

std::string LabelIn(const std::string& path)
{
    ArveloRecoveryCopy copy;
    if (!copy.ReadFrom(path))
        return "<not a whole copy>";
    return std::string(copy.GetDocument().Nodes().front().label.utf8_str());
}

// The folder is made afresh and empty, so a listing of it later shows just what the writer left
// there.
std::string Folder(const char* name)
{
    const std::string folder = std::string(ScratchPath(name).fn_str());
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    wxFileName::Mkdir(folder);
    return folder;
}
} // namespace

TEST(RecoveryWriter, TheNewestCopyIsTheOneLeftOnDisk)
{
    const std::string folder = Folder("writer-newest");
    const std::string target = folder + "/own.recovery";
    ArveloRecoveryWriter writer;
    // The copies are submitted without waiting in between. Whether the earlier ones reach the disk
    // is left open; the last one must win.
    for (const char* label : {"first", "second", "third"})
        ASSERT_TRUE(writer.Submit(target, CopyNamed(label)));
    writer.WaitUntilIdle();
    EXPECT_TRUE(writer.IsIdle());
    EXPECT_EQ(LabelIn(target), "third");
    EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"own.recovery"});
    EXPECT_EQ(writer.GetFailed(), 0);
}

TEST(RecoveryWriter, CancelLeavesTheLastWholeCopyAndNoHalfFile)
{
    const std::string folder = Folder("writer-cancel");
    const std::string target = folder + "/own.recovery";
    ArveloRecoveryWriter writer;
    ASSERT_TRUE(writer.Submit(target, CopyNamed("kept")));
    writer.WaitUntilIdle();
    for (int round = 0; round < 5; ++round)
    {
        // If "dropped" gets through in one round, it is the whole copy that later rounds find, so
        // both labels stay acceptable from then on.
        ASSERT_TRUE(writer.Submit(target, CopyNamed("dropped")));
        writer.Cancel();
        EXPECT_TRUE(writer.IsIdle());
        // Either the write got through before the cancel or nothing of it is left.
        const std::string label = LabelIn(target);
        EXPECT_TRUE(label == "kept" || label == "dropped") << label;
        EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"own.recovery"});
    }
    EXPECT_EQ(writer.GetFailed(), 0) << "a cancelled copy is no failure";
}

TEST(RecoveryWriter, ACopyThatCannotBeWrittenCountsAsFailed)
{
    ArveloRecoveryWriter writer;
    // Submit accepts the copy although its folder does not exist. The failure shows up later, in
    // the count, whereas an empty path is turned down at once.
    ASSERT_TRUE(writer.Submit(std::string(ScratchPath("no such folder/own.recovery").fn_str()),
                              CopyNamed("lost")));
    writer.WaitUntilIdle();
    EXPECT_EQ(writer.GetFailed(), 1);
    EXPECT_FALSE(writer.Submit("", CopyNamed("nowhere")));
}
