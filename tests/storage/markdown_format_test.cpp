// Markdown that reads as an outline in any viewer, and reads back as the
// very tree it was written from.

#include <gtest/gtest.h>

#include "storage/markdown_format.h"
#include "support/files.h"
#include "support/notes_documents.h"
#include "support/raised.h"

// Each case is checked in both directions: the tree must give exactly this text, and this text
// must give the tree back. A change to how Write escapes therefore needs its counterpart in Read.
TEST(MarkdownFormat, CommonTreesReadNaturally)
{
    struct Case
    {
        const char* what;
        std::vector<DocumentNode> nodes;
        std::string markdown;
    };
    const Case cases[] = {
        {"nothing", {}, ""},
        {"a heading per node, its note below",
         {{0, "Groceries", true, "Buy on Friday"}, {1, "Apples"}, {0, "Work", true, "a\nb"}},
         "# Groceries\n\nBuy on Friday\n\n## Apples\n\n# Work\n\na\nb\n\n"},
        {"depth beyond six keeps counting",
         {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {4, "5"}, {5, "6"}, {6, "7"}},
         "# 1\n\n## 2\n\n### 3\n\n#### 4\n\n##### 5\n\n###### 6\n\n####### 7\n\n"},
        {"empty note apart from no note",
         {{0, "empty", true, ""}, {0, "none"}},
         "# empty\n\n\n\n# none\n\n"},
        {"blank label", {{0, "", true, "x"}}, "#\n\nx\n\n"},
        {"label edges and marks escaped",
         {{0, " a b "}, {0, "C#"}, {0, "&#1"}, {0, "x\\y"}, {0, "\tq\n"}},
         "# &#32;a b&#32;\n\n# C\\#\n\n# \\&#1\n\n# x\\\\y\n\n# &#9;q&#10;\n\n"},
        {"note lines that would read as headings",
         {{0, "n", true, "# not a heading\n\\ back\nr\r\n"}},
         "# n\n\n\\# not a heading\n\\\\\\ back\n\\r\\r\n\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const NotesDocument document = MakeDocument(c.nodes);
        EXPECT_EQ(MarkdownFormat::Write(document), c.markdown);
        // Read gets the expected text, not what Write returned, so a fault in one direction does
        // not hide or cause a failure in the other.
        EXPECT_EQ(Shown(MarkdownFormat::Read(c.markdown, "case.md")), Shown(document));
    }
}

// These texts are only read, never compared with what Write gives, since several of their forms
// are not the ones it produces.
TEST(MarkdownFormat, MarkdownFromElsewhereBecomesNodes)
{
    struct Case
    {
        const char* what;
        std::string markdown;
        std::vector<DocumentNode> nodes;
    };
    // Depth follows the tree, not the count of hashes: "###" right after "#" lands at depth 1.
    // Text ahead of the first heading gets a root of its own with a blank label. In the mixed case
    // "\r\n" is one line end while "\n\r" is two, so the note is x, y and z without a blank line
    // between them.
    const Case cases[] = {
        {"windows line ends and a closing run",
         "# Title ##\r\nText\r\n## Sub\r\n",
         {{0, "Title", true, "Text"}, {1, "Sub"}}},
        {"a skipped level hangs one deeper", "# a\n### c\n", {{0, "a"}, {1, "c"}}},
        {"text before the first heading", "intro\n\n# a\n", {{0, "", true, "intro"}, {0, "a"}}},
        {"blank lines after a note",
         "# a\n  text\n\n\n# b\n",
         {{0, "a", true, "  text"}, {0, "b"}}},
        {"a hash without a space is text", "# a\n#tag\n", {{0, "a", true, "#tag"}}},
        {"no heading at all", "just text\n", {{0, "", true, "just text"}}},
        {"old Mac line ends",
         "# Title\r\rText\rmore\r\r## Sub\r",
         {{0, "Title", true, "Text\nmore"}, {1, "Sub"}}},
        {"line ends of every kind mixed",
         "# a\r\n\nx\ry\r\nz\n\r# b",
         {{0, "a", true, "x\ny\nz"}, {0, "b"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Shown(MarkdownFormat::Read(c.markdown, "from-elsewhere.md")),
                  Shown(MakeDocument(c.nodes)));
    }
}

TEST(MarkdownFormat, TextThatIsNoMarkdownIsRefusedWithItsLine)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"a NUL byte", std::string("# a\n\x89PNG\0\x1a", 10),
         "notes.md:2: a binary file, not text"},
        {"a NUL in UTF-16", std::string("\xFF\xFE#\0 \0a\0\n\0\0\0", 12),
         "notes.md:2: a binary file, not text"},
        {"a lone surrogate in UTF-16", std::string("\xFE\xFF\0#\0\n\xDC\0", 8),
         "notes.md:2: not UTF-16 text"},
        {"UTF-16 cut in the middle of a character", std::string("\xFF\xFE#\0a", 5),
         "notes.md:1: not UTF-16 text"},
        {"a NUL after Windows line ends", std::string("# a\r\n\r\n\0", 9),
         "notes.md:3: a binary file, not text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A refusal is raised as a warning, and its message starts with the name handed to Read,
        // then the line.
        EXPECT_EQ(MessageAndSeverity(Raised([&] { MarkdownFormat::Read(c.bytes, "notes.md"); })),
                  std::make_pair(wxString(c.message), int(ArveloException::Warning)));
    }
}

// Files from other programs in other encodings come in whole; only one that is
// not UTF-8 is told of, with the first line that is not.
TEST(MarkdownFormat, OtherEncodingsAreDecoded)
{
    struct Case
    {
        const char* fixture;
        std::vector<DocumentNode> nodes;
        std::vector<wxString> notices;
    };
    const Case cases[] = {
        {"windows-1252.md",
         {{0, "Menu", true, "Soup of the day\nCaf\u00e9 cr\u00e8me \u20ac 2"},
          {1, "\u201cSpecials\u201d"}},
         {"line 4: not UTF-8 text; read as Windows-1252"}},
        {"utf-16le.md", {{0, "Tea \U0001F375", true, "Green, caf\u00e9"}, {1, "Pot"}}, {}},
        {"utf-16be.md", {{0, "Tea \U0001F375", true, "Green, caf\u00e9"}, {1, "Pot"}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const std::string bytes =
            ReadFileBytes(std::string(ARVELO_TEST_DATA "/markdown/") + c.fixture);
        std::vector<wxString> notices;
        // Falling back to Windows-1252 raises nothing; it is told through the notices. The UTF-16
        // files must leave that list empty.
        EXPECT_EQ(Shown(MarkdownFormat::Read(bytes, c.fixture, &notices)),
                  Shown(MakeDocument(c.nodes)));
        EXPECT_EQ(notices, c.notices);
    }
}

TEST(MarkdownFormat, EveryByteOfWindows1252IsACharacter)
{
    std::string bytes = "# all\n\n";
    // The counter is an int because an unsigned char could never exceed 0xFF, and the loop would
    // not end.
    for (int c = 0x80; c <= 0xFF; ++c)
        bytes += static_cast<char>(c);
    std::vector<wxString> notices;
    const NotesDocument read = MarkdownFormat::Read(bytes, "all.md", &notices);
    const std::vector<NotesDocument::Node> nodes = read.Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_TRUE(nodes[0].note);
    const wxString note = wxString::FromUTF8(nodes[0].note->Utf8());
    // 0x80 to 0xFF are 128 bytes, one character each, so a byte's character is found at its value
    // less 0x80.
    ASSERT_EQ(note.length(), 128u);
    EXPECT_EQ(note[0], wxUniChar(0x20AC));
    // Windows-1252 assigns nothing to 0x81; it comes in as the control character of the same
    // number instead of being dropped or refused.
    EXPECT_EQ(note[0x81 - 0x80], wxUniChar(0x81));
    EXPECT_EQ(note[0x9F - 0x80], wxUniChar(0x178));
    // From 0xA0 on, a byte's value is its code point, unlike 0x80 and 0x9F above.
    EXPECT_EQ(note[0xA0 - 0x80], wxUniChar(0xA0));
    EXPECT_EQ(note[0xFF - 0x80], wxUniChar(0xFF));
    EXPECT_EQ(notices, std::vector<wxString>{"line 3: not UTF-8 text; read as Windows-1252"});
}
