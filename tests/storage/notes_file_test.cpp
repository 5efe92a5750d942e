// The notes file's reader and writer on their own, through the document
// model: no window, no display.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "storage/exception.h"
#include "storage/notes_document.h"
#include "storage/notes_file_reader.h"
#include "storage/notes_file_writer.h"
#include "support/files.h"
#include "support/test_folder.h"

namespace
{
const std::string Data = ARVELO_TEST_DATA;

// One line per node: its depth, label and note, "-" for a node without one.
std::string Outline(const NotesDocument& document)
{
    std::string outline;
    document.ForEach([&](std::size_t depth, const wxString& label, const NoteText* note) {
        // Appended piece by piece: GCC 12 at -O3 takes a chain of + for an overlapping copy.
        outline.append(std::to_string(depth)).append(" ").append(label.utf8_str()).append(" ");
        // A null pointer means no note, while an empty note shows as "[]", so a comparison of
        // outlines tells the two apart.
        if (note)
            outline.append("[").append(note->Utf8()).append("]");
        else
            outline.append("-");
        outline.append("\n");
    });
    return outline;
}

// Reads a file that is expected to be readable. A refusal is recorded as a failure with the
// reader's message, and an empty result is returned, so the calling test goes on and its own
// comparisons fail too.
ParsedNotes Read(const std::string& path)
{
    try
    {
        return NotesFileReader::Read(wxString::FromUTF8(path));
    }
    catch (ArveloException* raised)
    {
        // The exception is thrown as a pointer, so whoever catches it owns it and has to delete
        // it.
        const std::unique_ptr<ArveloException> error(raised);
        ADD_FAILURE() << path << ": " << error->GetMessage();
        return ParsedNotes();
    }
}

// What the reader hands a receiver, in order.
class Recorder : public NotesReceiver
{
public:
    void OnNode(std::size_t depth, const wxString& label) override
    {
        events += "node " + std::to_string(depth) + " " + std::string(label.utf8_str()) + "\n";
    }
    // The index counts nodes in the order they were handed over, from 0. It is needed because a
    // note can arrive after later nodes have, and so need not belong to the last one.
    void OnNote(std::size_t index, NoteText note) override
    {
        events += "note " + std::to_string(index) + " " + note.Utf8() + "\n";
    }
    std::string events;
};
} // namespace

TEST(NotesFile, WhatIsWrittenReadsBackAsTheSameDocument)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    // Every fixture the reader takes, damaged and foreign ones too; the
    // hostile ones are the reader's own tests' business.
    std::size_t readable = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Data))
    {
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. Folders are passed over and not entered.
        if (!entry.is_regular_file() || entry.path().filename().string().rfind("hostile-", 0) == 0)
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ParsedNotes read;
        try
        {
            read = NotesFileReader::Read(wxString::FromUTF8(entry.path().string()));
        }
        catch (ArveloException* raised)
        {
            // A fixture the reader refuses is no failure here; it is skipped, and the caught
            // exception is freed by hand.
            delete raised;
            continue;
        }
        ++readable;
        for (const int type : {FileTypePlain, FileTypeGzip})
        {
            const std::string copy = folder + "/copy" + (type == FileTypeGzip ? ".xml.gz" : ".xml");
            NotesFileWriter::Write(read.document, wxString::FromUTF8(copy), type);
            const ParsedNotes again = Read(copy);
            // Even when the fixture was recovered from damage or held foreign content, the copy
            // must read as an undamaged file of the program's own.
            EXPECT_FALSE(again.recovered);
            EXPECT_EQ(again.foreign, 0u);
            EXPECT_EQ(Outline(again.document), Outline(read.document));
        }
    }
    // Since refused fixtures are skipped silently, a reader that refused everything would pass the
    // loop; this count prevents that.
    EXPECT_GE(readable, 10u);
}

TEST(NotesFile, AFileTheProgramSavedIsWrittenByteForByte)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    const std::string original = Data + "/saved-example.xml";
    // The copy goes to the test folder so that the fixture stays untouched. Comparing bytes also
    // catches changes in spacing or quoting, which an outline would not show.
    NotesFileWriter::Write(Read(original).document, wxString::FromUTF8(folder + "/out.xml"),
                           FileTypePlain);
    EXPECT_EQ(ReadFileBytes(folder + "/out.xml"), ReadFileBytes(original));
}

TEST(NotesFile, ReceiverGetsNodesInOrderAndLateNotesForOpenNodes)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    struct Case
    {
        const char* what;
        std::string xml;
        std::string events;
    };
    // The ARVr root gives no event, and its children start at depth 0. Another root is a node
    // itself, which moves its children to depth 1. A name attribute, where there is one, gives the
    // label instead of the element's name.
    const Case cases[] = {
        {"own root", "<ARVr><a>x<b>y</b></a><c/></ARVr>",
         "node 0 a\nnote 0 x\nnode 1 b\nnote 1 y\nnode 0 c\n"},
        // The first text of an element is its note, even after a child.
        {"note after a child", "<ARVr><a><b/>late</a></ARVr>", "node 0 a\nnode 1 b\nnote 0 late\n"},
        {"root from elsewhere", "<list><item name=\"one\">1</item></list>",
         "node 0 list\nnode 1 one\nnote 1 1\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/file.xml";
        ASSERT_TRUE(WriteFileBytes(path, c.xml));
        Recorder recorder;
        NotesFileReader::Read(wxString::FromUTF8(path), recorder);
        EXPECT_EQ(recorder.events, c.events);
    }
}

TEST(NotesFile, NestingAsDeepAsAFileMayHaveIsWrittenAndRead)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    // Code that called itself once per level would go 20000 calls deep here, in the writer as well
    // as in the reader.
    constexpr std::size_t Depth = 20000;
    NotesDocument deep;
    for (std::size_t depth = 0; depth < Depth; ++depth)
        ASSERT_TRUE(deep.Add({depth, "n", std::nullopt}));
    // In a chain each node's index equals its depth, so Depth - 1 is the deepest node, the last
    // one written and read.
    deep.SetNote(Depth - 1, NoteText(std::string_view("bottom")));
    NotesFileWriter::Write(deep, wxString::FromUTF8(folder + "/deep.xml"), FileTypePlain);
    const ParsedNotes read = Read(folder + "/deep.xml");
    ASSERT_EQ(read.document.Size(), Depth);
    const std::string outline = Outline(read.document);
    // The search starts at size - 2 to step over the final line break. It finds the break before
    // the last line, so the substring is that line alone: "19999 n [bottom]".
    EXPECT_EQ(outline.substr(outline.rfind('\n', outline.size() - 2) + 1),
              std::to_string(Depth - 1) + " n [bottom]\n");
}

TEST(NotesDocument, KeepsOnlyDepthsThatMakeATree)
{
    struct Case
    {
        std::vector<std::size_t> depths;
        std::size_t kept;
    };
    // The first node must be at depth 0, and a later one at most one deeper than the last node
    // kept. In 0, 1, 3, 2 the 3 is refused and leaves no trace, so the 2 is measured against the 1
    // and stays: three nodes.
    const Case cases[] = {
        {{0, 1, 2, 1, 0}, 5},
        {{1}, 0},
        {{0, 2}, 1},
        {{0, 1, 3, 2}, 3},
    };
    for (const Case& c : cases)
    {
        NotesDocument document;
        NotesDocument fromText;
        for (std::size_t depth : c.depths)
        {
            document.Add({depth, "n", std::nullopt});
            fromText.AddUtf8(depth, "n", std::nullopt);
        }
        EXPECT_EQ(document.Size(), c.kept) << ::testing::PrintToString(c.depths);
        EXPECT_EQ(Outline(fromText), Outline(document)) << ::testing::PrintToString(c.depths);
    }
}

// Two documents get the same labels, one through wide strings and one through UTF-8 bytes. They
// must agree in memory, in the bytes written and in what is reported as left out.
TEST(NotesFile, LabelsReadFromTextAreWrittenAsLabelsReadFromFilesAre)
{
    const std::string labels[] = {"plain", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "a:b",
                                  "two words", "",
                                  // Characters XML cannot carry are left out, and said to be.
                                  "bell\x07inside", "\xEF\xBF\xBEnon-character", "a\rb\nc"};
    NotesDocument wide;
    NotesDocument utf8;
    for (const std::string& label : labels)
    {
        const NoteText note("n " + label);
        wide.Add({0, wxString::FromUTF8(label.data(), label.size()), note});
        utf8.AddUtf8(0, label, note);
    }
    // Stops the test if the models already differ, as the comparisons of written output below
    // would then say nothing about the writer.
    ASSERT_EQ(Outline(utf8), Outline(wide));
    for (std::size_t index = 0; index < std::size(labels); ++index)
        EXPECT_EQ(utf8.Label(index), wide.Label(index)) << index;

    std::size_t wideDropped = 0;
    std::size_t utf8Dropped = 0;
    EXPECT_EQ(NotesFileWriter::WriteToMemory(utf8, &utf8Dropped),
              NotesFileWriter::WriteToMemory(wide, &wideDropped));
    EXPECT_EQ(utf8Dropped, wideDropped);
    // Two labels hold one such character each, and each label is repeated in its node's note: 2
    // times 2 makes 4. The carriage return and line break in the last label are characters XML can
    // carry.
    EXPECT_EQ(utf8Dropped, 4u);

    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    const auto cleaned = [&](const NotesDocument& document) {
        std::string shown;
        // Write returns an entry for each label or note it had to clean, with the node's index,
        // the text as written and the number of characters left out.
        for (const NotesFileWriter::Cleaned& c : NotesFileWriter::Write(
                 document, wxString::FromUTF8(folder + "/out.xml"), FileTypePlain))
            shown += std::to_string(c.node) + (c.label ? " label " : " note ") + c.text + " " +
                     std::to_string(c.dropped) + "\n";
        return shown;
    };
    EXPECT_EQ(cleaned(utf8), cleaned(wide));
    // The indexes are positions in labels: 6 is the bell, 7 the non-character. A node's label is
    // listed before its note.
    EXPECT_EQ(cleaned(utf8), "6 label bellinside 1\n6 note n bellinside 1\n"
                             "7 label non-character 1\n7 note n non-character 1\n");
}

TEST(NotesFile, AFailedWriteLeavesTheFileAsItWasAndSaysWhy)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    NotesDocument document;
    document.Add({0, "a", NoteText(std::string_view("text"))});
    struct Case
    {
        std::string path;
        int type;
        const char* says;
    };
    // The three fail for different reasons: the parent folder is missing, the target is a folder,
    // and the type is refused although the path could be written.
    const Case cases[] = {
        {folder + "/missing/out.xml", FileTypePlain, "No such file or directory"},
        {folder, FileTypePlain, "Is a directory"},
        {folder + "/out.xml", FileTypeCount, "Invalid file type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        try
        {
            NotesFileWriter::Write(document, wxString::FromUTF8(c.path), c.type);
            // Reached only if Write returns, which for these cases is the failure.
            ADD_FAILURE() << "written";
        }
        catch (ArveloException* raised)
        {
            const std::unique_ptr<ArveloException> error(raised);
            EXPECT_NE(error->GetMessage().find(c.says), wxString::npos) << error->GetMessage();
        }
    }
    // This is the third case's path: the type must be refused without leaving even an empty file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.xml"));
}
