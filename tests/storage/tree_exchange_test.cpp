// Whatever a tree holds comes back unchanged from every lossless export:
// trees made at random, and every file the reader accepts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <sys/stat.h>

#include "fuzz/fuzz_input.h"
#include "storage/notes_document.h"
#include "storage/notes_file_reader.h"
#include "storage/tree_exchange.h"
#include "storage/unpack_limit.h"
#include "support/data_files.h"
#include "support/exchange_round_trip.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/notes_documents.h"
#include "support/raised.h"
#include "support/test_folder.h"

TEST(TreeExchange, RandomTreesComeBackFromEveryLosslessFormat)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    struct Case
    {
        TreeExchange::Format format;
        const char* name;
        int trees;
    };
    // Folders cost the file system a file per node: fewer of them.
    const Case cases[] = {{TreeExchange::Markdown, "markdown", 300},
                          {TreeExchange::Text, "text", 300},
                          {TreeExchange::Opml, "opml", 300},
                          {TreeExchange::Folder, "folder", 40}};
    for (const Case& c : cases)
    {
        // The generator is seeded afresh for each format with a constant, so a run can be repeated
        // and the tree number in the trace is enough to find a failing tree again.
        std::mt19937 random(20261214);
        for (int n = 0; n < c.trees; ++n)
        {
            const NotesDocument document = RandomDocument(random, 40);
            SCOPED_TRACE(std::string(c.name) + " tree " + std::to_string(n));
            // The number keeps the exports of one format apart in the shared folder, as in "text0"
            // and "text1", so no tree is read back from what an earlier one left there.
            const std::string name = c.name + std::to_string(n);
            // Both sides go through Shown, so a difference is reported as two readable trees. The
            // assertion ends the whole test at the first tree that differs.
            ASSERT_EQ(Shown(ExportedAndImported(document, c.format, folder, name)),
                      Shown(document));
        }
    }
}

TEST(TreeExchange, ExportsLargerThanTheirBufferComeBackWhole)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    std::mt19937 random(20261215);
    // Random nodes around a note of megabytes whose lines all need escaping.
    NotesDocument document = RandomDocument(random, 3000);
    std::string large;
    // Each round adds 15 bytes, so the loop stops after 209,716 rounds with 3,145,740 bytes, just
    // past 3 MiB. The piece mixes a leading "#", backslashes, both kinds of line end and a
    // trailing tab.
    while (large.size() < (3 << 20))
        large += "#a\\b\r\n\\\r\nline\t\n";
    // Depth 0 puts the large note at the top level, whatever depth the random nodes before it
    // ended at.
    document.Add({0, "large", NoteText(large)});
    // The second random document is a temporary that lives until ForEach returns, so its labels
    // and notes must be copied within the callback. A null note pointer becomes nullopt, which
    // keeps a node without a note distinct from one whose note is empty.
    RandomDocument(random, 3000)
        .ForEach([&](std::size_t depth, const wxString& label, const NoteText* note) {
            document.Add({depth, label, note ? std::optional<NoteText>(*note) : std::nullopt});
        });
    for (TreeExchange::Format format :
         {TreeExchange::Markdown, TreeExchange::Text, TreeExchange::Opml})
    {
        SCOPED_TRACE("format " + std::to_string(format));
        // Compared with == inside ASSERT_TRUE, since ASSERT_EQ would print two texts of megabytes
        // on a mismatch.
        ASSERT_TRUE(Shown(ExportedAndImported(document, format, folder, "large")) ==
                    Shown(document));
    }
}

// Large files are read into a buffer of their own, small ones into the
// heap: either way a leading byte order mark is left out, and a stray byte
// is found wherever it lies.
TEST(TreeExchange, ImportReadsSmallAndLargeFilesAlike)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    struct Case
    {
        const char* what;
        std::size_t noteBytes;
        bool marked;
        bool stray;
    };
    const Case cases[] = {
        {"small", 100, false, false},
        {"small with a mark", 100, true, false},
        {"large", 6 << 20, false, false},
        {"large with a mark", 6 << 20, true, false},
        {"large, a stray byte at its end", 6 << 20, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string note;
        // Each round adds 11 bytes, the two-byte "é" among them. For 100 the note grows to 110
        // bytes, for 6 << 20 to 571,951 lines; the line number expected below rests on this
        // length.
        while (note.size() < c.noteBytes)
            note += "caf\xC3\xA9 line\n";
        // The last line end goes, so that a stray byte lands on the note's last line and not on a
        // line of its own.
        note.pop_back();
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index: read-0.md to read-4.md.
        const std::string path = folder + "/read-" + std::to_string(&c - cases) + ".md";
        // 0xC3 opens a two-byte UTF-8 sequence, and the line end after it cannot complete one, so
        // this single byte makes the file invalid UTF-8. The blank lines around the note separate
        // it from the headings and are not expected in it.
        ASSERT_TRUE(WriteFileBytes(path, (c.marked ? "\xEF\xBB\xBF" : "") +
                                             std::string("# top\n\n") + note +
                                             (c.stray ? "\xC3" : "") + "\n\n## below\n"));
        NotesDocument expected;
        std::vector<wxString> notices;
        if (c.stray)
        {
            // Then every byte is a Windows-1252 character: "\xC3" is "\u00C3", "\xA9" "\u00A9".
            std::string read;
            // Copies the text up to the next "é", then puts two characters in its place and goes
            // on behind its two bytes. When none is left, find gives npos, min turns that into the
            // note's size, the rest is copied, and next + 2 ends the loop.
            for (std::size_t at = 0, next; at < note.size(); at = next + 2)
            {
                next = std::min(note.find("\xC3\xA9", at), note.size());
                read += note.substr(at, next - at);
                if (next < note.size())
                    read += "\u00C3\u00A9";
            }
            // The stray byte itself is read as a character too, at the note's very end.
            note = read + "\u00C3";
            notices.push_back("line " + std::to_string(3 + c.noteBytes / 11) +
                              ": not UTF-8 text; read as Windows-1252");
        }
        expected.Add({0, "top", NoteText(note)});
        expected.Add({1, "below", std::nullopt});
        const TreeExchange::Imported imported = TreeExchange::Import(path);
        // The notes can be 6 MiB long, so a mismatch is reported without printing them.
        EXPECT_TRUE(Shown(imported.document) == Shown(expected));
        EXPECT_EQ(imported.notices, notices);
    }
}

TEST(TreeExchange, AnExportThatCannotBeWrittenWholeIsToldAndLeavesNoFile)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    // The first note alone is 2 MiB, 32 times the limit set below, so no format can fit the export
    // into what may be written. The small second node comes after the point of failure.
    const NotesDocument document =
        MakeDocument({{0, "a", true, std::string(2 << 20, 'n')}, {1, "b", true, "last"}});
    for (TreeExchange::Format format :
         {TreeExchange::Markdown, TreeExchange::Text, TreeExchange::Html, TreeExchange::Opml})
        for (const bool existed : {false, true})
        {
            SCOPED_TRACE("format " + std::to_string(format) + (existed ? ", over a file" : ""));
            const std::string place = FreshFolder("full-disk");
            const std::string target = place + "/export";
            if (existed)
                WriteFileBytes(target, "the export before");
            // Declared outside the block so that the exception outlives the limit: the checks on
            // it and the next round's own writes run with the limit lifted.
            std::unique_ptr<ArveloException> failure;
            {
                FileSizeLimit limit(64 * 1024);
                ASSERT_TRUE(limit.IsSet());
                failure = Raised([&] {
                    TreeExchange::Export(document, format, wxString::FromUTF8(target), "t");
                });
            }
            ASSERT_NE(failure, nullptr);
            EXPECT_TRUE(failure->GetMessage().StartsWith(target)) << failure->GetMessage();
            // The whole folder is listed, so a partly written file under another name would fail
            // the test as surely as one at the target.
            EXPECT_EQ(FolderEntries(place),
                      existed ? std::set<std::string>{"export"} : std::set<std::string>{});
            if (existed)
            {
                // A failed export over an existing file must leave that file's former bytes, not
                // merely a file of that name.
                EXPECT_EQ(ReadFileBytes(target), "the export before");
            }
        }
}

TEST(TreeExchange, BranchIsTheNodeAndItsDescendantsFromTheTop)
{
    const NotesDocument document =
        MakeDocument({{0, "a"}, {1, "b", true, "note"}, {2, "c"}, {1, "d"}, {0, "e"}});
    struct Case
    {
        std::size_t index;
        std::vector<DocumentNode> branch;
    };
    // The index counts nodes in document order. From 1 the branch takes "b" at depth 1 and "c" at
    // depth 2, stops at "d", which is back at depth 1, and moves both up by one to depths 0 and 1.
    // Index 5 is one past the last node and gives an empty document.
    const Case cases[] = {{1, {{0, "b", true, "note"}, {1, "c"}}},
                          {0, {{0, "a"}, {1, "b", true, "note"}, {2, "c"}, {1, "d"}}},
                          {4, {{0, "e"}}},
                          {5, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(Shown(TreeExchange::Branch(document, c.index)), Shown(MakeDocument(c.branch)))
            << "branch at " << c.index;
}

TEST(TreeExchange, ExportedFilesAreAsPrivateAsNotes)
{
    const std::string folder = TestFolder();
    const NotesDocument document = MakeDocument({{0, "a", true, "secret"}});
    for (TreeExchange::Format format :
         {TreeExchange::Markdown, TreeExchange::Text, TreeExchange::Html, TreeExchange::Opml})
    {
        const wxString target = wxString::FromUTF8(folder + "/out" + std::to_string(format));
        ASSERT_EQ(Raised([&] {
                      TreeExchange::Export(document, format, wxString::FromUTF8(target), "t");
                  }),
                  nullptr);
        struct stat info;
        ASSERT_EQ(stat(target.fn_str(), &info), 0);
        // The mask leaves the permission bits without the file type. 0600 is reading and writing
        // for the owner alone; a file made with the common 0644 would fail here.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "format " << format;
    }
}

namespace
{
// Every file under tests/data the reader takes, as it is or, for the
// fuzzer's kept inputs, as the fuzzer makes a file of it.
std::vector<std::pair<std::string, std::string>> DataFilesWithBytes()
{
    std::vector<std::pair<std::string, std::string>> files;
    // The listing also names subfolders, which the regular-file check passes over; the two that
    // matter are listed by the next loop.
    for (const std::string& name : FolderEntries(DataFile("")))
        if (std::filesystem::is_regular_file(DataFile(name)))
            files.emplace_back(name, ReadFileBytes(DataFile(name)));
    for (const char* kept : {"fuzz-corpus", "fuzz-regressions"})
        for (const std::string& name : FolderEntries(DataFile(kept)))
        {
            const std::string bytes = ReadFileBytes(DataFile(kept) + "/" + name);
            files.emplace_back(std::string(kept) + "/" + name, bytes);
            // Only the regressions are decoded, and only the file part of the result is kept.
            // Corpus entries stay the bytes they are on disk.
            if (std::string(kept) == "fuzz-regressions")
                files.back().second =
                    round_trip::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size())
                        .file;
        }
    return files;
}
// Adds up the notes alone: labels are not counted, and a node without a note adds nothing. Callers
// compare the sum with UnpackLimit::Floor to skip documents that are too large.
std::size_t NotesSize(const NotesDocument& document)
{
    std::size_t size = 0;
    for (const NotesDocument::Node& node : document.Nodes())
        size += node.note ? node.note->Size() : 0;
    return size;
}
} // namespace

TEST(TreeExchange, EveryFileTheReaderTakesComesBack)
{
    const std::string folder = TestFolder();
    std::size_t taken = 0;
    for (const auto& [name, bytes] : DataFilesWithBytes())
    {
        // Every input is written over the same path, so the reader sees the name "input" and not
        // the fixture's own name or extension.
        const std::string copy = folder + "/input";
        WriteFileBytes(copy, bytes);
        NotesDocument document;
        // A file the reader refuses is no failure here, only passed over. The count of files taken
        // keeps that from hiding a reader that refuses everything.
        if (Raised([&] { document = NotesFileReader::Read(wxString::FromUTF8(copy)).document; }))
            continue;
        // A bomb that only a machine with memory to spare unpacks proves nothing more here.
        if (NotesSize(document) > UnpackLimit::Floor)
            continue;
        ++taken;
        for (TreeExchange::Format format :
             {TreeExchange::Markdown, TreeExchange::Text, TreeExchange::Opml, TreeExchange::Folder})
        {
            SCOPED_TRACE(name + " as format " + std::to_string(format));
            // A fresh folder for each format, because all of them export under the same name.
            const std::string place = FreshFolder("data-round-trip");
            EXPECT_EQ(Shown(ExportedAndImported(document, format, place, "export")),
                      Shown(document));
        }
    }
    // Without a lower bound the test would pass with nothing compared, for instance if the data
    // folder were empty.
    EXPECT_GT(taken, 15u);
}

TEST(TreeExchange, AFileReadForExportHoldsTheSameNotes)
{
    const std::string folder = TestFolder();
    std::size_t compared = 0;
    for (const auto& [name, bytes] : DataFilesWithBytes())
    {
        const std::string copy = folder + "/input";
        WriteFileBytes(copy, bytes);
        ParsedNotes kept, forExport;
        const wxString file = wxString::FromUTF8(copy);
        if (Raised([&] { kept = NotesFileReader::Read(file); }))
            continue;
        if (NotesSize(kept.document) > UnpackLimit::Floor)
            continue;
        ++compared;
        // Once Read has taken a file, ReadForExport must take it as well: an exception here fails
        // the test, where one from Read merely skips the file.
        ASSERT_EQ(Raised([&] { forExport = NotesFileReader::ReadForExport(file); }), nullptr);
        EXPECT_EQ(Shown(forExport.document), Shown(kept.document)) << name;
        // Both ways of reading must also agree on whether the file had to be recovered, not only
        // on the tree.
        EXPECT_EQ(forExport.recovered, kept.recovered) << name;
    }
    EXPECT_GT(compared, 15u);
}

TEST(TreeExchange, OldMacLineEndsEndLinesAsOthersDo)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    // The note's line break is expected as "\n" whichever line end the file uses, so one expected
    // text serves all the cases.
    const std::string expected = Shown(MakeDocument(
        {{0, "Groceries", true, "Buy on Friday\nand Saturday"}, {1, "Apples"}, {0, "Work"}}));
    struct Ends
    {
        const char* what;
        const char* end;
    };
    const Ends ends[] = {{"as written, \\r alone", "\r"}, {"\\n", "\n"}, {"\\r\\n", "\r\n"}};
    for (const char* fixture : {"cr-line-ends.md", "cr-line-ends.txt"})
    {
        const std::string bytes = ReadFileBytes(wxString(ARVELO_TEST_DATA "/") + fixture);
        // Guards the fixture: had its line ends been converted, say by a version control checkout,
        // the first case would no longer test "\r" alone.
        ASSERT_EQ(bytes.find('\n'), std::string::npos) << fixture;
        for (const Ends& e : ends)
        {
            SCOPED_TRACE(std::string(fixture) + " with line ends " + e.what);
            std::string text;
            // Each "\r" is replaced by the line end under test, so "a\rb" becomes "a\r\nb" in the
            // last case. The first case puts "\r" back and leaves the fixture's bytes as they
            // were.
            for (char c : bytes)
                text += c == '\r' ? std::string(e.end) : std::string(1, c);
            const std::string path = folder + "/" + fixture;
            ASSERT_TRUE(WriteFileBytes(path, text));
            EXPECT_EQ(Shown(TreeExchange::Import(path).document), expected);
        }
    }
}
