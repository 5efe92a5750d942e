/*
 * Runs a replace job on one fixture tree for three endings, finished, stopped and past a limit,
 * and checks what Apply then puts in. Each job is run first, its ending is read, and Apply writes
 * the result through an undo record, which stays empty unless the job finished. The whole tree,
 * notes included, is compared as text before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/replace_everywhere.h"
#include "history/nodes_changed.h"
#include "support/outline.h"
#include "support/tree_file_fixture.h"

// Replace in every note is worked out first and put in only when it finished:
// a Stop or a pattern past its limits puts nothing in, and the tree stays as
// it was.
class ReplaceEverywhere : public TreeFileTest
{
protected:
    void SetUp() override
    {
        TreeFileTest::SetUp();
        OpenCopy("regex-limit.xml", "regex-limit.xml");
        Select(Node("Home"));
    }

    std::string Everything() const { return Outline(*tree, tree->GetRootItem(), Notes::Shown); }
};

TEST_F(ReplaceEverywhere, PutsInOnlyWhatFinished)
{
    constexpr TextMatcher::Options Regex{.matchCase = true, .regex = true};
    struct Case
    {
        const char* what;
        const char* pattern;
        bool stop;
        ArveloReplaceEverywhere::Ending ending;
        std::size_t notes; // changed
        const char* unsearched;
    };
    using Ending = ArveloReplaceEverywhere::Ending;
    // The third pattern also matches TARGET, so there are replacements to be found, but (a+)+$
    // backtracks past the limit on the note at Garden / Roses, and the count must then be 0, not a
    // partial result.
    const Case cases[] = {
        {"finished", "TARGET", false, Ending::Finished, 4, ""},
        {"stopped", "TARGET", true, Ending::Stopped, 0, ""},
        {"past the pattern's limits", "(a+)+$|TARGET", false, Ending::LimitReached, 0,
         "Garden / Roses"},
    };
    // One tree serves all cases, so this text stays the reference only because the finished case
    // undoes its change before the next case runs.
    const std::string before = Everything();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ArveloReplaceEverywhere job(tree, editor, TextMatcher(c.pattern, Regex), "GOAL", true);
        EXPECT_EQ(job.Total(), 5u);
        if (c.stop)
            job.Stop();
        job.Run();
        EXPECT_EQ(job.GetEnding(), c.ending);
        if (c.ending == Ending::LimitReached)
        {
            EXPECT_EQ(job.GetUnsearchedPath(), c.unsearched);
        }
        ArveloNodesChanged record(tree, "Replace all");
        job.Apply(record);
        EXPECT_EQ(record.Empty(), c.notes == 0);
        if (c.notes == 0)
        {
            EXPECT_EQ(Everything(), before);
            continue;
        }
        EXPECT_EQ(job.GetCount().notes, c.notes);
        EXPECT_EQ(NoteOf(Node("Garden")), "GOAL in the garden");
        // Taken back as one.
        record.Undo();
        EXPECT_EQ(Everything(), before);
        EXPECT_EQ(NoteOf(Node("Garden")), "TARGET in the garden");
    }
}
