// CherryTree documents become the tree their nodes make, each note the
// node's text with formatting left aside; code boxes and tables stand where
// they are anchored, and what is left out is told. A document type, an
// entity or a damaged file is refused with the file and line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/cherry_tree_format.h"
#include "storage/notes_document.h"
#include "storage/tree_exchange.h"
#include "support/data_files.h"
#include "support/files.h"
#include "support/notes_documents.h"
#include "support/raised.h"

namespace
{
// The tree read and the notices after it, or what was refused.
std::string ReadShown(const std::string& bytes)
{
    // Filled inside the lambda below, so it must outlive it. After a refusal only the message is
    // returned, and notices gathered up to then are dropped.
    NotesDocument document;
    std::vector<wxString> notices;
    if (const auto failure =
            Raised([&] { document = CherryTreeFormat::Read(bytes, "in.ctd", &notices); }))
        return "refused: " + ToUtf8(failure->GetMessage());
    // Each notice follows the tree on its own line after "! ", so one string comparison covers the
    // nodes, the notices and their order.
    std::string shown = Shown(document);
    for (const wxString& notice : notices)
        shown += "! " + ToUtf8(notice) + "\n";
    return shown;
}

std::string InDocument(const std::string& nodes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cherrytree>\n" + nodes +
           "\n</cherrytree>\n";
}
} // namespace

TEST(CherryTreeFormat, ReadsEveryNodeWithItsTextAsPlainText)
{
    struct Case
    {
        const char* name;
        std::string ctd;
        // The expected text gives a line per node: depth, label in brackets, then the note after
        // an equals sign. A node without text has no equals sign at all.
        std::string tree;
    };
    // In the case of the anchor past the end, the text "ab" has two characters, so offset 99 falls
    // back to the end and offset 0 goes first: "start", "ab", "end". The boxes are listed the
    // other way round in the file, which shows that the offset decides and not the order of the
    // elements.
    const Case cases[] = {
        {"nested nodes, runs of rich text flattened, a code node, an empty one",
         ReadFileBytes(DataFile("cherrytree/nested.ctd")),
         "0 [Garden] = [Beds by the south wall\\nsecond line & more]\n"
         "1 [Tomatoes & peppers] = [Water daily, café]\n"
         "2 [Seeds]\n"
         "1 [Beans] = [echo \"code node\"]\n"
         "0 [Tools]\n"},
        {"a code box and a table at their anchors, images and files told",
         ReadFileBytes(DataFile("cherrytree/objects.ctd")),
         "0 [Objects] = [é1\\nCode:\\nprint(1 < 2)\\nprint(\"x\")\\nTable:\\n"
         "a\\tb & c\\n1\\t\\nPicture  file  end]\n"
         "! Objects: an image left out\n"
         "! Objects: the attached file plan.pdf left out\n"
         "! Objects: the anchor here left out\n"},
        {"an anchor past the text's end goes at its end, before one at the start",
         InDocument("<node name=\"N\"><rich_text>ab</rich_text>"
                    "<codebox char_offset=\"99\">end</codebox>"
                    "<codebox char_offset=\"0\">start</codebox></node>"),
         "0 [N] = [startabend]\n"},
        {"objects in a child told with its path",
         InDocument("<node name=\"A\"><node name=\"B\"><rich_text>x</rich_text>"
                    "<encoded_png char_offset=\"1\">AAAA</encoded_png><future/></node></node>"),
         "0 [A]\n1 [B] = [x]\n! A/B: an image left out\n! A/B: a <future> element left out\n"},
        {"a node without a name, text in CDATA",
         InDocument("<node><rich_text><![CDATA[<b>raw</b>]]></rich_text></node>"),
         "0 [] = [<b>raw</b>]\n"},
        {"no nodes", InDocument("<bookmarks list=\"\"/>"), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadShown(c.ctd), c.tree);
    }
}

// Each refusal is compared whole, so the file name, the line and the wording are all fixed here,
// including the parser's own messages for the undefined entity and the text cut short.
TEST(CherryTreeFormat, RefusesWhatIsNoSafeDocumentWithItsLine)
{
    struct Case
    {
        const char* name;
        std::string ctd;
        std::string refusal;
    };
    const Case cases[] = {
        {"an entity naming a local file",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE cherrytree [<!ENTITY x SYSTEM \"/etc/passwd\">]>\n"
         "<cherrytree><node name=\"&x;\"/></cherrytree>",
         "in.ctd:2: declares a document type, which a CherryTree document has no need of; "
         "not read"},
        {"an entity never declared", InDocument("<node name=\"&x;\"/>"),
         "in.ctd:3: Entity 'x' not defined"},
        {"cut short", "<?xml version=\"1.0\"?>\n<cherrytree>\n<node name=\"A\"><rich_text>x",
         "in.ctd:3: Premature end of data in tag rich_text line 3"},
        {"another root", "<?xml version=\"1.0\"?>\n<opml><body/></opml>",
         "in.ctd:2: not a CherryTree document: the root element is <opml>, not <cherrytree>"},
        {"an empty file", "", "in.ctd:1: empty, not a CherryTree document"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The prefix is what ReadShown puts before a message, so a document that was read after
        // all cannot match.
        EXPECT_EQ(ReadShown(c.ctd), "refused: " + c.refusal);
    }
}

// Import is given only a path, so it must find the format itself and still pass on what the reader
// tells.
TEST(CherryTreeFormat, ImportReadsCtdFilesWithTheirNotices)
{
    const std::string path = DataFile("cherrytree/objects.ctd");
    std::vector<wxString> notices;
    const NotesDocument read = CherryTreeFormat::Read(ReadFileBytes(path), "in.ctd", &notices);
    const TreeExchange::Imported imported = TreeExchange::Import(path);
    EXPECT_EQ(Shown(imported.document), Shown(read));
    // One side was read under the name in.ctd and the other under its real path, so the notices
    // can only be equal if they carry no file name.
    EXPECT_EQ(imported.notices, notices);
    // Keeps the comparison above from passing on two empty lists: the file has one image, one
    // attached file and one anchor to tell of.
    EXPECT_EQ(notices.size(), 3u);
}
