// A tree as a folder of Markdown files: names any file system takes, an
// index that keeps what the names cannot, and folders from elsewhere.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "storage/folder_format.h"
#include "support/files.h"
#include "support/notes_documents.h"
#include "support/raised.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

// FileNames gets the labels of one folder together and answers with names in the same positions,
// because a name depends on the labels before it as well as on its own characters.
TEST(FolderFormat, LabelsBecomeNamesEveryFileSystemTakes)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> labels;
        // Expected names pair with labels by position, so both lists need the same length and
        // order.
        std::vector<std::string> names;
    };
    // Replacement goes character by character: the six marks between g and h become six
    // underscores. A leading dot, a trailing dot and a trailing blank are replaced too, so ".."
    // gives two underscores and "  " keeps its first blank. "LPT9 " turns into "LPT9_" and needs
    // no prefix, while "CON" does. The label "a" would put its note into a.md, a name the first
    // label already took, so it becomes "a (2)". The index's own file name counts as taken from
    // the start.
    const Case cases[] = {
        {"separators and colons",
         {"a/b", "c:d", "e\\f", "g*?\"<>|h"},
         {"a_b", "c_d", "e_f", "g______h"}},
        {"dots and hidden files", {"..", ".", ".profile", "end."}, {"__", "_", "_profile", "end_"}},
        {"blank and control characters", {"", "  ", "a\tb\n"}, {"_", " _", "a_b_"}},
        {"device names of Windows",
         {"CON", "nul.txt", "com1", "LPT9 ", "Console"},
         {"_CON", "_nul.txt", "_com1", "LPT9_", "Console"}},
        {"non-ASCII kept", {"Überblick", "日本"}, {"Überblick", "日本"}},
        {"clashes apart from case",
         {"Notes", "notes", "NOTES", "Überblick", "überblick"},
         {"Notes", "notes (2)", "NOTES (3)", "Überblick", "überblick (2)"}},
        {"a name free for its note file too",
         {"a.md", "a", "arvelo-index.txt"},
         {"a.md", "a (2)", "arvelo-index.txt (2)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FolderFormat::FileNames(c.labels), c.names);
    }
}

TEST(FolderFormat, VeryLongLabelsAreCutWithinACharacter)
{
    std::string label;
    // "é" takes two bytes in UTF-8, so the label is 200 bytes long.
    for (int i = 0; i < 100; ++i)
        label += "é";
    const std::vector<std::string> names = FolderFormat::FileNames({label, label});
    ASSERT_EQ(names.size(), 2u);
    // The 3 is for ".md", which the note file adds to the name; 255 bytes is the usual limit for
    // one file name.
    EXPECT_LE(names[1].size() + 3, 255u);
    // 120 bytes are 60 whole characters here. The second, equal label must still get a name of its
    // own after the cut.
    EXPECT_EQ(names[0], label.substr(0, 120));
    EXPECT_NE(names[0], names[1]);
}

TEST(FolderFormat, WritesPrivateFilesAndFoldersInTheTreesOrder)
{
    // The test does not create "export" itself; Write makes it, which is why its mode can be
    // checked below.
    const std::string folder = TestFolder() + "/export";
    // "b" stands before "a" on purpose: sorting by name would turn them round, so a right order in
    // the index can come only from the tree.
    const NotesDocument document =
        MakeDocument({{0, "b", true, "first"}, {1, "x/y"}, {0, "a", true, "second"}});
    ASSERT_EQ(Raised([&] { FolderFormat::Write(document, wxString::FromUTF8(folder)); }), nullptr);

    EXPECT_EQ(ReadFileBytes(folder + "/b.md"), "first");
    EXPECT_EQ(ReadFileBytes(folder + "/a.md"), "second");
    EXPECT_EQ(ReadFileBytes(folder + "/b/x_y.md"), "");
    const std::string index = ReadFileBytes(folder + "/arvelo-index.txt");
    // An index line is the file name, "note" or "-", and the label, with tabs between. One search
    // for both lines also proves that they are neighbours in tree order.
    EXPECT_NE(index.find("b\tnote\tb\na\tnote\ta\n"), std::string::npos) << index;
    // Folders are open to their owner alone (0700) and files likewise (0600), at the top as well
    // as in the subfolder.
    for (const auto& [path, mode] : {std::pair<std::string, unsigned>{folder, 0700},
                                     {folder + "/b", 0700},
                                     {folder + "/b.md", 0600},
                                     {folder + "/b/arvelo-index.txt", 0600}})
    {
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        // The mask drops the file type bits that st_mode carries beside the permissions.
        EXPECT_EQ(info.st_mode & 0777, mode) << path;
    }
}

// A hidden file is enough to make the folder count as not empty. The refusal must also leave that
// file as it was, hence the last check.
TEST(FolderFormat, RefusesAFolderThatHoldsAnything)
{
    const std::string folder = TestFolder();
    ASSERT_TRUE(WriteFileBytes(folder + "/.keep", "mine"));
    const auto failure = Raised([&] {
        FolderFormat::Write(MakeDocument({{0, "a"}}), wxString::FromUTF8(folder));
    });
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->GetMessage().EndsWith(": not an empty folder"));
    EXPECT_EQ(ReadFileBytes(folder + "/.keep"), "mine");
}

// Without an index the order comes from the names, with capitals before small letters: Projects,
// a, b-notes. Projects.md and the folder Projects become one node, the file giving its note and
// the folder its children. Later has no file beside it and so gets no note. The picture and the
// hidden file are left out.
TEST(FolderFormat, FolderFromElsewhereReadsInNameOrder)
{
    const std::string folder = TestFolder();
    fs::create_directories(folder + "/Projects/Later");
    WriteFileBytes(folder + "/b-notes.txt", "plain");
    WriteFileBytes(folder + "/a.md", "# mark\ndown");
    WriteFileBytes(folder + "/Projects.md", "about projects");
    WriteFileBytes(folder + "/Projects/Later/z.md", "deep");
    WriteFileBytes(folder + "/picture.png", "\x89PNG");
    WriteFileBytes(folder + "/.hidden.md", "hidden");
    EXPECT_EQ(Shown(FolderFormat::Read(wxString::FromUTF8(folder))),
              Shown(MakeDocument({{0, "Projects", true, "about projects"},
                                  {1, "Later"},
                                  {2, "z", true, "deep"},
                                  {0, "a", true, "# mark\ndown"},
                                  {0, "b-notes", true, "plain"}})));
}

TEST(FolderFormat, LinksAreNeverFollowed)
{
    const std::string folder = TestFolder();
    const std::string outside = folder + "/outside";
    const std::string inside = folder + "/inside";
    fs::create_directories(outside);
    fs::create_directories(inside);
    WriteFileBytes(outside + "/secret.md", "not for import");
    WriteFileBytes(inside + "/own.md", "mine");
    fs::create_directory_symlink(outside, inside + "/away");
    fs::create_symlink(outside + "/secret.md", inside + "/linked.md");
    // Neither the linked folder nor the linked file yields a node, although both targets exist and
    // can be read; own.md is the sole regular entry.
    EXPECT_EQ(Shown(FolderFormat::Read(wxString::FromUTF8(inside))),
              Shown(MakeDocument({{0, "own", true, "mine"}})));

    // An index naming a link is broken rather than followed.
    WriteFileBytes(inside + "/arvelo-index.txt",
                   "# Arvelo folder: the nodes in order, as NAME<TAB>note|-<TAB>LABEL\n"
                   "linked\tnote\tx\n");
    fs::rename(inside + "/linked.md", inside + "/linked.md.tmp");
    fs::create_symlink(outside + "/secret.md", inside + "/linked.md");
    const auto failure = Raised([&] { FolderFormat::Read(wxString::FromUTF8(inside)); });
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->GetMessage().EndsWith("arvelo-index.txt:2: no file linked.md"))
        << failure->GetMessage();
}

TEST(FolderFormat, BrokenIndexIsToldWithItsLine)
{
    struct Case
    {
        const char* what;
        std::string index;
        const char* message;
    };
    const std::string header =
        "# Arvelo folder: the nodes in order, as NAME<TAB>note|-<TAB>LABEL\n";
    const Case cases[] = {
        {"no first line", "a\t-\tx\n", "arvelo-index.txt:1: not the first line of an index"},
        {"too few fields", header + "\na\tnote\n",
         "arvelo-index.txt:3: not NAME, note or -, and LABEL between tabs"},
        {"a name leaving the folder", header + "../up\t-\tx\n",
         "arvelo-index.txt:2: not a file name of this folder"},
        {"an unknown kind", header + "a\tmaybe\tx\n",
         "arvelo-index.txt:2: neither \"note\" nor \"-\""},
        {"a missing note file", header + "missing\tnote\tx\n",
         "arvelo-index.txt:2: no file missing.md"},
        {"invalid UTF-8", header + "a\t-\t\xFF\n", "arvelo-index.txt:2: not UTF-8 text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The folder holds nothing but the index, so the entry "missing" has no missing.md to
        // find.
        const std::string folder = FreshFolder("broken-index");
        WriteFileBytes(folder + "/arvelo-index.txt", c.index);
        const auto failure = Raised([&] { FolderFormat::Read(wxString::FromUTF8(folder)); });
        ASSERT_NE(failure, nullptr);
        // The message begins with the full path of the index, then the line number, so the whole
        // text is compared.
        EXPECT_EQ(failure->GetMessage(), wxString::FromUTF8(folder + "/" + c.message));
    }
}
