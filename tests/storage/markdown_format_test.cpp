// Markdown that reads as an outline in any viewer, and reads back as the
// very tree it was written from.

#include <gtest/gtest.h>

#include "storage/markdown_format.h"
#include "support/notes_documents.h"
#include "support/raised.h"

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
        EXPECT_EQ(Shown(MarkdownFormat::Read(c.markdown, "case.md")), Shown(document));
    }
}

TEST(MarkdownFormat, MarkdownFromElsewhereBecomesNodes)
{
    struct Case
    {
        const char* what;
        std::string markdown;
        std::vector<DocumentNode> nodes;
    };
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
        {"invalid UTF-8", "# a\n\nfine\n\xC3(\n", "notes.md:4: not UTF-8 text"},
        {"a NUL byte", std::string("# a\n\x89PNG\0\x1a", 10),
         "notes.md:2: a binary file, not text"},
        {"invalid UTF-8 after old Mac line ends", "# a\r\rfine\r\xC3(\r",
         "notes.md:4: not UTF-8 text"},
        {"a NUL after Windows line ends", std::string("# a\r\n\r\n\0", 9),
         "notes.md:3: a binary file, not text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageAndSeverity(Raised([&] { MarkdownFormat::Read(c.bytes, "notes.md"); })),
                  std::make_pair(wxString(c.message), int(ArveloException::Warning)));
    }
}
