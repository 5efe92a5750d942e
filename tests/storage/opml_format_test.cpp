// OPML outlines as outliners write them become the tree their nesting makes;
// a damaged file, a document type or an entity is refused with the file and
// line, and what the export writes reads back exactly.

#include <gtest/gtest.h>

#include <string>

#include "storage/notes_document.h"
#include "storage/opml_format.h"
#include "support/data_files.h"
#include "support/files.h"
#include "support/notes_documents.h"
#include "support/raised.h"

namespace
{
// The tree read, or what was refused.
std::string ReadShown(const std::string& bytes, const wxString& name = "in.opml")
{
    NotesDocument document;
    // The document is assigned only when Read returns. Tree lines start with a depth, so text
    // starting with "refused: " cannot be mistaken for a tree.
    if (const auto failure = Raised([&] { document = OpmlFormat::Read(bytes, name); }))
        return "refused: " + ToUtf8(failure->GetMessage());
    return Shown(document);
}

std::string InBody(const std::string& outlines)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n"
           "<head><title>T</title></head>\n<body>\n" +
           outlines + "\n</body>\n</opml>\n";
}
} // namespace

TEST(OpmlFormat, ReadsTheTreeOutlinersWrite)
{
    struct Case
    {
        const char* name;
        std::string opml;
        std::string tree;
    };
    // The expected trees show line breaks and tabs in a note as escapes, which keeps each node on
    // one line. A node without a note ends after its label, while an empty _note adds "= []".
    // References are decoded once: "&#x26;amp;" becomes an ampersand followed by "amp;", and that
    // result is not decoded again.
    const Case cases[] = {
        {"nested outlines",
         InBody("<outline text=\"A\"><outline text=\"B\"><outline text=\"C\"/></outline>"
                "<outline text=\"D\"/></outline><outline text=\"E\"/>"),
         "0 [A]\n1 [B]\n2 [C]\n1 [D]\n0 [E]\n"},
        {"missing text is a blank label", InBody("<outline _note=\"only a note\"/><outline/>"),
         "0 [] = [only a note]\n0 []\n"},
        {"a note's line breaks as references, an empty note kept",
         InBody("<outline text=\"N\" _note=\"one&#10;two&#13;&#10;&#9;three\"/>"
                "<outline text=\"E\" _note=\"\"/>"),
         "0 [N] = [one\\ntwo\\r\\n\\tthree]\n0 [E] = []\n"},
        // XML reads a line break written as such in an attribute as a space.
        {"a note's line breaks as written", InBody("<outline text=\"N\" _note=\"one\ntwo\"/>"),
         "0 [N] = [one two]\n"},
        {"XML's own entities and character references",
         InBody("<outline text=\"&amp; &lt;b&gt; &quot;q&quot; &apos; &#38; &#x26;amp; &#233;\"/>"),
         "0 [& <b> \"q\" ' & &amp; é]\n"},
        {"an encoding other than UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<opml><body><outline text=\"caf\xE9\"/>"
         "</body></opml>",
         "0 [café]\n"},
        {"outliners' extra attributes, elements and namespaces left aside",
         ReadFileBytes(DataFile("outliner-extras.opml")),
         "0 [Beds]\n1 [Tomatoes] = [Water daily]\n1 [Beans]\n0 [Tools]\n"},
        {"no body, no nodes", "<opml version=\"2.0\"><head><title>T</title></head></opml>", ""},
        {"an empty body, no nodes", InBody(""), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadShown(c.opml), c.tree);
    }
}

// Each refusal is compared whole, with file name, line and reason. Some of the reasons, such as
// "Start tag expected, '<' not found", are libxml2's own words, so a change in its wording would
// show up here.
TEST(OpmlFormat, RefusesWhatIsNoSafeOutlineWithItsLine)
{
    struct Case
    {
        const char* name;
        std::string opml;
        std::string refusal;
    };
    const Case cases[] = {
        {"entities declared, one of them a local file",
         ReadFileBytes(DataFile("entity-expansion.opml")),
         "in.opml:2: declares a document type, which an OPML outline has no need of; not read"},
        // libxml2 reads on past a first fault, through entities it then keeps.
        {"a damaged declaration before a document type",
         ReadFileBytes(DataFile("fuzz-regressions-opml/document-type-after-a-damaged-declaration")),
         "in.opml:1: Malformed declaration expecting version"},
        {"a prefix never declared", InBody("<x:outline text=\"a\"/>"),
         "in.opml:5: Namespace prefix x on outline is not defined"},
        {"an entity never declared", InBody("<outline text=\"&x;\"/>"),
         "in.opml:5: Entity 'x' not defined"},
        {"a damaged file", ReadFileBytes(DataFile("cut-short.opml")),
         "in.opml:7: Premature end of data in tag outline line 5"},
        {"an element left open", InBody("<outline text=\"A\">\n<outline text=\"B\"/>"),
         "in.opml:7: Opening and ending tag mismatch: outline line 5 and body"},
        {"another root", "<?xml version=\"1.0\"?>\n<ARVr><Notes/></ARVr>",
         "in.opml:2: not an OPML outline: the root element is <ARVr>, not <opml>"},
        {"no XML at all", "# Heading\n", "in.opml:1: Start tag expected, '<' not found"},
        {"an empty file", "", "in.opml:1: empty, not an OPML outline"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadShown(c.opml), "refused: " + c.refusal);
    }
}

TEST(OpmlFormat, WritesOpmlTwoWithTheTitleAndReadsItBack)
{
    // The third value says whether there is a note at all: Socks has none and is written without
    // _note, while Boots has an empty one and is written with _note="".
    const NotesDocument document = MakeDocument({{0, "Trip & <plans>", true, "Pack\n\"light\""},
                                                 {1, "Socks", false, ""},
                                                 {1, " Boots\t", true, ""},
                                                 {2, "Laces", false, ""},
                                                 {0, "Later", false, ""}});
    const std::string written = OpmlFormat::Write(document, "Travel <2027>");
    // The tab and the line break must be written as references, since XML turns such characters,
    // written as they are in an attribute, into spaces on reading. The space before Boots can stay
    // as it is. Depth shows twice, in the nesting and in the tabs: roots are indented by two, and
    // each level adds one.
    EXPECT_EQ(written, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<opml version=\"2.0\">\n"
                       "\t<head>\n"
                       "\t\t<title>Travel &lt;2027&gt;</title>\n"
                       "\t</head>\n"
                       "\t<body>\n"
                       "\t\t<outline text=\"Trip &amp; &lt;plans&gt;\" "
                       "_note=\"Pack&#10;&quot;light&quot;\">\n"
                       "\t\t\t<outline text=\"Socks\"/>\n"
                       "\t\t\t<outline text=\" Boots&#9;\" _note=\"\">\n"
                       "\t\t\t\t<outline text=\"Laces\"/>\n"
                       "\t\t\t</outline>\n"
                       "\t\t</outline>\n"
                       "\t\t<outline text=\"Later\"/>\n"
                       "\t</body>\n"
                       "</opml>\n");
    // The text Write returned is read here, not the literal above, so this shows the round trip
    // even if the layout changes. The title is not part of the tree and plays no role in the
    // comparison.
    EXPECT_EQ(ReadShown(written), Shown(document));
}
