// arvelo-cli under a cap on its memory: whatever the command and wherever
// the memory runs out, one line that says so, exit status 2, nothing
// written, never an abort.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/test_folder.h"

namespace
{
const std::string Saved = std::string(ARVELO_TEST_DATA) + "/saved-example.xml";

// The program starts in about 50 MB of address space. One note of 64 MB
// cannot be held beside that under a 96 MB cap, however it is read, while a
// small file is handled as usual.
constexpr std::size_t CapKilobytes = 96 * 1024;
constexpr std::size_t NoteBytes = std::size_t{64} << 20;

/// Runs arvelo-cli with args under the cap.
Ended CappedCli(const std::vector<std::string>& args)
{
    std::vector<std::string> shell{"-c", "ulimit -v \"$1\" || exit 99; shift; exec \"$0\" \"$@\"",
                                   ARVELO_CLI, std::to_string(CapKilobytes)};
    shell.insert(shell.end(), args.begin(), args.end());
    return RunChild("/bin/sh", shell);
}

bool WriteWithLongNote(const std::string& path, const std::string& before, const std::string& after)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << before;
    const std::string block(1 << 20, 'a');
    for (std::size_t written = 0; written < NoteBytes; written += block.size())
        out << block;
    out << after;
    return static_cast<bool>(out.flush());
}
} // namespace

TEST(CliMemory, RunningOutEndsTheCommandWithOneLineAndStatus2)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space up front: a program "
                    "built with it cannot run under a cap on its address space";
#endif
    const std::string f = TestFolder();
    ASSERT_FALSE(f.empty());
    const std::string notes = f + "/long-note.xml";
    const std::string markdown = f + "/long-line.md";
    const std::string outline = f + "/long-line.txt";
    ASSERT_TRUE(WriteWithLongNote(notes, "<?xml version=\"1.0\"?>\n<ARVr><ARVn name=\"Long\">",
                                  "</ARVn></ARVr>\n"));
    ASSERT_TRUE(WriteWithLongNote(markdown, "# Long\n\n", "\n"));
    ASSERT_TRUE(WriteWithLongNote(outline, "Long\n| ", "\n"));
    const std::string out = f + "/out";
    const std::string smallMarkdown = f + "/small.md";
    const std::string smallOutline = f + "/small.txt";
    ASSERT_TRUE(WriteFileBytes(smallMarkdown, "# Small\n\nnote\n"));
    ASSERT_TRUE(WriteFileBytes(smallOutline, "Small\n| note\n"));

    struct Case
    {
        std::vector<std::string> args;
        std::string file; // the file the line names
    };
    const Case cases[] = {
        {{"check", notes}, notes},
        {{"stats", notes}, notes},
        {{"find", "zzz", notes}, notes},
        {{"convert", notes, out}, notes},
        {{"export", "--to", "markdown", notes, "-o", out}, notes},
        {{"export", "--to", "html", notes}, notes},
        {{"export", "--to", "folder", notes, "-o", out}, notes},
        {{"import", markdown, "-o", out}, markdown},
        {{"import", outline, "-o", out}, outline},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ShownArgs(c.args));
        // The same command on a small file shows that the cap leaves room to work.
        std::vector<std::string> small = c.args;
        for (std::string& arg : small)
            if (arg == c.file)
                arg = c.file == markdown ? smallMarkdown : c.file == outline ? smallOutline : Saved;
        const Ended fits = CappedCli(small);
        ASSERT_LE(fits.status, 1) << "the cap leaves no room for a small file: " << fits.err;
        std::filesystem::remove_all(out);

        const Ended ended = CappedCli(c.args);
        EXPECT_EQ(ended.status, 2);
        EXPECT_EQ(ended.err, "arvelo-cli: " + c.file + ": not enough memory\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    std::filesystem::remove_all(f);
}
