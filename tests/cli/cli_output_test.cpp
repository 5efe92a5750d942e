// Every arvelo-cli command that writes refuses an output that would land on
// what it reads: the same file under another name, a file inside the folder
// it reads, or a folder that holds what it reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/test_folder.h"

namespace
{
// Builds one folder with notes, a Markdown file, an exported tree and several links into them,
// then runs arvelo-cli with outputs that meet the input by one of these routes. Contents takes a
// snapshot once the folder is complete, and each refused command is held against that same
// snapshot. The commands that must succeed come last, because the files they leave behind would no
// longer match it. Both tables share the Case type, whose third field matters only to the
// refusals.
const std::string Saved = std::string(ARVELO_TEST_DATA) + "/saved-example.xml";

/// Every file below folder with its bytes, and every link with its target:
/// what a refused command must leave exactly as it was.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    // Sorted by path, so two snapshots compare equal with == whatever order the directory is
    // walked in.
    std::map<std::string, std::string> contents;
    // The iterator does not enter linked folders by default, so tree-link gives one entry for the
    // link and not a second copy of the tree.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        const std::string path = entry.path().string();
        // Asked before is_directory, which follows links: tree-link would otherwise be recorded as
        // a folder, and to-nowhere.xml, which leads to no file, would be read as one.
        if (entry.is_symlink())
            contents[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            contents[path] = "folder";
        else
            contents[path] = ReadFileBytes(path);
    }
    return contents;
}
} // namespace

TEST(CliOutput, OnWhatTheCommandReadsIsRefusedBeforeAnythingIsWritten)
{
    const std::string f = TestFolder();
    ASSERT_FALSE(f.empty());
    const std::string notes = f + "/notes.xml";
    const std::string markdown = f + "/m.md";
    const std::string tree = f + "/tree";
    ASSERT_TRUE(WriteFileBytes(notes, ReadFileBytes(Saved)));
    ASSERT_TRUE(WriteFileBytes(markdown, "# a\n\nnote\n"));
    // The links made below need Shopping.md and Shopping/arvelo-index.txt from this export, so a
    // failure here ends the test.
    ASSERT_EQ(RunChild(ARVELO_CLI, {"export", "--to", "folder", notes, "-o", tree}).status, 0);
    ASSERT_TRUE(std::filesystem::create_directory(f + "/sub"));
    ASSERT_EQ(symlink(notes.c_str(), (f + "/link.xml").c_str()), 0);
    ASSERT_EQ(symlink(tree.c_str(), (f + "/tree-link").c_str()), 0);
    // The target is relative to the link's own folder, so it means tree/new.xml, which does not
    // exist yet. Writing through the link would create a file inside the folder being read.
    ASSERT_EQ(symlink("tree/new.xml", (f + "/to-nowhere.xml").c_str()), 0);
    ASSERT_EQ(link(notes.c_str(), (f + "/hard.xml").c_str()), 0);
    ASSERT_EQ(link(markdown.c_str(), (f + "/hard.md").c_str()), 0);
    // A second name outside tree for a file inside it. Neither the path nor a resolved link shows
    // this, so the refusal has to come from the identity of the file itself.
    ASSERT_EQ(link((tree + "/Shopping.md").c_str(), (f + "/tree-note.xml").c_str()), 0);
    ASSERT_EQ(link((tree + "/Shopping/arvelo-index.txt").c_str(), (f + "/sub/index.xml").c_str()),
              0);
    const auto before = Contents(f);

    struct Case
    {
        std::vector<std::string> args;
        std::string out;  // the file the refusal names first
        std::string says; // what it says of it
    };
    const std::string same = "is the same file as ";
    // The refusal repeats the output as it was typed: sub/../notes.xml is named in that spelling,
    // though it leads to notes.xml.
    const Case cases[] = {
        {{"export", "--to", "text", notes, "-o", notes}, notes, "is the file being read"},
        {{"export", "--to", "html", notes, "-o", notes}, notes, "is the file being read"},
        {{"export", "--to", "markdown", notes, "-o", f + "/sub/../notes.xml"},
         f + "/sub/../notes.xml",
         same + notes},
        {{"export", "--to", "markdown", notes, "-o", f + "/link.xml"}, f + "/link.xml", same},
        {{"export", "--to", "text", notes, "-o", f + "/hard.xml"}, f + "/hard.xml", same},
        {{"export", "--to", "folder", notes, "-o", f}, f, "is a folder that holds " + notes},
        {{"export", "--to", "folder", notes, "-o", f + "/sub/.."},
         f + "/sub/..",
         "is a folder that holds"},
        {{"import", markdown, "-o", markdown}, markdown, "is the file being read"},
        {{"import", markdown, "-o", f + "/hard.md"}, f + "/hard.md", same + markdown},
        {{"import", markdown, "-o", f}, f, "is a folder that holds " + markdown},
        {{"import", tree, "-o", tree + "/arvelo-index.txt"},
         tree + "/arvelo-index.txt",
         "lies inside " + tree + ", the folder being read"},
        {{"import", tree, "-o", tree + "/new.xml"}, tree + "/new.xml", "lies inside"},
        {{"import", tree, "-o", tree + "/Shopping/new.xml"}, tree + "/Shopping/new.xml", "inside"},
        {{"import", tree, "-o", f + "/tree-link/new.xml"}, f + "/tree-link/new.xml", "inside"},
        {{"import", f + "/tree-link", "-o", tree + "/new.xml"}, tree + "/new.xml", "inside"},
        {{"import", tree, "-o", f + "/to-nowhere.xml"}, f + "/to-nowhere.xml", "lies inside"},
        {{"import", tree, "-o", tree}, tree, "is the folder being read"},
        {{"import", tree, "-o", f + "/tree-note.xml"}, f + "/tree-note.xml", "inside " + tree},
        {{"import", tree, "-o", f + "/sub/index.xml"}, f + "/sub/index.xml", "inside " + tree},
        {{"convert", notes, notes}, notes, "is the file being read"},
        {{"convert", notes, f + "/link.xml"}, f + "/link.xml", same + notes},
        {{"convert", notes, f + "/hard.xml"}, f + "/hard.xml", same + notes},
        {{"convert", notes, f + "/sub/../notes.xml"}, f + "/sub/../notes.xml", same},
        {{"convert", notes, f}, f, "is a folder that holds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ShownArgs(c.args));
        const Ended ended = RunChild(ARVELO_CLI, c.args);
        EXPECT_EQ(ended.status, 2);
        EXPECT_EQ(ended.out, "");
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        EXPECT_EQ(ended.err.rfind("arvelo-cli: " + c.out + ": ", 0), 0u) << ended.err;
        EXPECT_NE(ended.err.find(c.says), std::string::npos) << ended.err;
        // The first line break is also the last character, so the message is one line. Empty text
        // would give npos on both sides; the prefix check above rules that out.
        EXPECT_EQ(ended.err.find('\n'), ended.err.size() - 1) << ended.err;
        EXPECT_EQ(Contents(f), before);
    }

    // Beside what is read, or named like it, is not on it.
    const Case written[] = {
        {{"export", "--to", "markdown", notes, "-o", f + "/notes.xml.md"}, f + "/notes.xml.md", ""},
        {{"import", tree, "-o", f + "/tree.xml"}, f + "/tree.xml", ""},
        {{"import", tree, "-o", f + "/tree2"}, f + "/tree2", ""},
        {{"import", markdown, "-o", f + "/sub/m.xml"}, f + "/sub/m.xml", ""},
        {{"convert", notes, f + "/sub/notes.xml"}, f + "/sub/notes.xml", ""},
    };
    // tree.xml and tree2 begin with the same letters as tree but lie beside it, so comparing paths
    // as bare text, without a separator, would refuse them wrongly.
    for (const Case& c : written)
    {
        SCOPED_TRACE(ShownArgs(c.args));
        const Ended ended = RunChild(ARVELO_CLI, c.args);
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_FALSE(ReadFileBytes(c.out).empty());
    }
}
