// What the reader finds in a file that the writer would not write back, and
// what it must never find in a file the writer wrote.

#include <gtest/gtest.h>

#include "storage/notes_file_reader.h"
#include "core/xml_file_fixture.h"

using ContentBeyondNotes = XmlFileTest;

// Writes each body to a file, loads it and compares the reported kinds, which are bits joined with
// |. The cases come in near pairs that mark the borders: "name" is accepted on ARVn but not on
// book, white space after a child is indentation while "tail" is text, and a namespace declaration
// is not counted as an attribute.
TEST_F(ContentBeyondNotes, EachKindIsFoundAndNothingElse)
{
    struct Case
    {
        const char* what;
        const char* body;
        unsigned found;
    };
    const Case cases[] = {
        // As the writer writes them, and what only indents them.
        {"written names",
         "<ARVr><a>x<ARVn name=\"my notes\">&lt;&amp;&#13;</ARVn><ARVn/></a></ARVr>", 0},
        {"foreign root", "<library><book>First<shelf/></book></library>", 0},
        {"indentation", "<ARVr>\n  <a>note\n    <b/>\n  </a>\n</ARVr>\n", 0},
        {"empty name", "<ARVr><ARVn name=\"\"/></ARVr>", 0},
        {"attribute", "<ARVr><a id=\"1\"/></ARVr>", ForeignAttributes},
        {"name beside another", "<ARVr><ARVn name=\"a\" id=\"1\"/></ARVr>", ForeignAttributes},
        {"name on another element", "<ARVr><book name=\"First\"/></ARVr>", ForeignAttributes},
        {"attribute on the root", "<ARVr version=\"2\"/>", ForeignAttributes},
        {"comment", "<ARVr><a>x<!-- c --></a></ARVr>", ForeignComments},
        {"comment outside", "<!-- c --><ARVr/>", ForeignComments},
        {"processing instruction", "<ARVr><?render fast?></ARVr>", ForeignProcessingInstructions},
        {"CDATA", "<ARVr><a><![CDATA[raw]]></a></ARVr>", ForeignCData},
        {"text after a child", "<ARVr><a>x<b/>tail</a></ARVr>", ForeignTextAfterChild},
        {"text in the root", "<ARVr>loose<a/></ARVr>", ForeignTextInRoot},
        {"namespace", "<ARVr><x:a xmlns:x=\"urn:x\"/></ARVr>", ForeignNamespaces},
        {"default namespace", "<ARVr xmlns=\"urn:x\"/>", ForeignNamespaces},
        {"document type", "<!DOCTYPE ARVr><ARVr/>", ForeignDocumentType},
        {"entity reference", "<!DOCTYPE ARVr [<!ENTITY e \"text\">]><ARVr><a>&e;</a></ARVr>",
         ForeignDocumentType | ForeignEntityReferences},
        {"several", "<library xmlns:x=\"urn:x\" id=\"1\"><!--c--><book>a<shelf/>b</book></library>",
         ForeignAttributes | ForeignComments | ForeignTextAfterChild | ForeignNamespaces},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Path("foreign.xml");
        // The XML declaration must come first in a file, so it is put before the body, which may
        // itself begin with a comment or a document type.
        WriteFileBytes(path, std::string("<?xml version=\"1.0\"?>\n") + c.body);
        // Load returns null on success; foreign content alone makes a file neither unreadable nor
        // damaged.
        ASSERT_EQ(Load(path), nullptr);
        EXPECT_FALSE(core->WasDamaged());
        // Compared for equality, so an extra kind fails as surely as a missing one: "several" must
        // give its four bits and no fifth.
        EXPECT_EQ(core->GetForeignContent(), c.found);
    }
}
