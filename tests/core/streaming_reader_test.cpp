// The reader streams the file; what it finds must be what the reader found
// when libxml2 built the whole document tree first (fuzz/dom_reference.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "core/xml_file_fixture.h"
#include "fuzz/dom_reference.h"
#include "fuzz/round_trip.h"
#include "support/assumed_memory.h"
#include "workspace/text_ctrl.h"

// Reads the same file through the streaming loader and through the reference tree and compares the
// two results, so the expected values are computed, not written out in the tests.
class StreamingReader : public XmlFileTest
{
protected:
    /// Loads the file both ways and tells where they part, or nothing.
    std::string Compare(const std::string& path, bool mustLoad)
    {
        const dom_reference::Result expected = dom_reference::Read(path);
        // Two refusals could agree with each other and prove nothing, so a case meant to load
        // fails here if the reference refuses it.
        if (mustLoad && !expected.loaded)
            return "the document tree itself did not load: " + expected.message;
        core->NewDocument();
        dom_reference::Result actual;
        // After a refusal the tree holds nothing of this file, so only the message goes into the
        // result; the tree is read only after a load without error.
        if (std::unique_ptr<ArveloException> error = Load(path))
            actual.message = Utf8(error->GetMessage());
        else
            actual = dom_reference::FromTree(*tree);
        return dom_reference::FirstDifference(expected, actual);
    }
};

TEST_F(StreamingReader, EveryKeptFileReadsAsBefore)
{
    // Little enough that the kept bomb is refused both ways, not unpacked.
    const AssumedMemory smallMachine(128 * 1024 * 1024);
    int compared = 0;
    for (const std::string& name : FolderEntries(DataFile("")))
    {
        // The skip below takes names that begin with fuzz- (rfind from position 0 can match
        // nowhere else), names with .txt anywhere in them, and directories. The two fuzz folders
        // are therefore left to the second loop.
        const std::string path = DataFile(name);
        // Folders of other formats' fixtures hold no notes files.
        if (name.rfind("fuzz-", 0) == 0 || name.find(".txt") != std::string::npos ||
            std::filesystem::is_directory(path))
            continue;
        SCOPED_TRACE(name);
        // A refused file is allowed here, since some kept files are meant to be refused; the two
        // readers must then refuse alike.
        EXPECT_EQ(Compare(path, false), "");
        ++compared;
    }
    // The fuzzer's inputs as it turns them into files.
    for (const char* folder : {"fuzz-corpus", "fuzz-regressions"})
        for (const std::string& name : FolderEntries(DataFile(folder)))
        {
            SCOPED_TRACE(std::string(folder) + "/" + name);
            const std::string bytes = ReadFileBytes(DataFile(folder) + "/" + name);
            const round_trip::Input input = round_trip::Decode(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            WriteFileBytes(Path("input"), input.file);
            EXPECT_EQ(Compare(Path("input"), false), "");
            ++compared;
        }
    // Loops that found no files would pass without comparing anything, so at least 41 comparisons
    // are demanded.
    EXPECT_GT(compared, 40);
}

TEST_F(StreamingReader, TextRunsLabelsAndDamageReadAsBefore)
{
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Gives item and p:item a default name and types tok's name as NMTOKENS, whose spaces the
    // parser trims and folds: "  spaced   out  " is read as "spaced out". Cases that do not
    // prepend it have no declarations at all.
    const std::string dtd = "<!DOCTYPE ARVr [<!ENTITY e \"text\">"
                            "<!ATTLIST item name CDATA \"from the DTD\">"
                            "<!ATTLIST p:item name CDATA \"prefixed\">"
                            "<!ATTLIST tok name NMTOKENS #IMPLIED>]>";
    // A long run the parser hands over in pieces, with stray bytes that form
    // valid UTF-8 only once the pieces are joined again.
    std::string pieces = "\xe9";
    // The letters between two accented ones number 1, 2, 3, 1 and so on, so the two-byte
    // characters fall at shifting offsets and a piece may end between their bytes. The whole text
    // has 1 + 600 * 2 + 1200 = 2401 bytes.
    for (int i = 0; i < 600; ++i)
        pieces += std::string(1 + i % 3, 'a') + "\xc3\xa9";
    struct Case
    {
        const char* name;
        std::string document;
    };
    const Case cases[] = {
        {"comment splits the run", "<ARVr><a>one<!--c-->two</a></ARVr>"},
        {"comment before the text", "<ARVr><a><!--c-->two</a></ARVr>"},
        {"processing instruction splits", "<ARVr><a>x<?pi data?>y</a></ARVr>"},
        {"text after a child", "<ARVr><a><b>in</b>after<c/>late</a></ARVr>"},
        {"CDATA splits the run", "<ARVr><a>x<![CDATA[y]]>z</a></ARVr>"},
        {"empty CDATA first", "<ARVr><a><![CDATA[]]>z</a></ARVr>"},
        {"predefined and character references join the run",
         "<ARVr><a>a &amp; b &lt; c &#65;&#x42;</a></ARVr>"},
        {"an entity reference ends the run", dtd + "<ARVr><a>x&e;y</a><b>&e;z</b></ARVr>"},
        {"after damage a reference adds nothing", "<ARVr><a>x</b>y &amp; z &#65;</a></ARVr>"},
        {"undeclared entity", "<ARVr><a>x&nope;y</a><b>after</b></ARVr>"},
        {"unfinished start tag", "<ARVr><a>x<b c=\"1\" <d>in</d>t</a><e>f</e></ARVr>"},
        {"unfinished start tag of the root", "<ARVr x=\"1\" <a>t</a>"},
        {"mismatched end tags", "<ARVr><a><b>t</a>u<c>v</c></ARVr>"},
        {"name attributes in namespaces",
         "<ARVr xmlns:p=\"urn:p\"><a p:name=\"bound\"/><b q:name=\"unbound\"/>"
         "<c name=\"first\" name=\"second\"/><d name=\"\"/><e p:name=\"x\" name=\"y\"/></ARVr>"},
        {"name attributes holding references",
         dtd + "<ARVr><a name=\"a&amp;b\"/><b name=\"x&e;y\"/><c name=\"&#38;&#60;\"/>"
               "<d name=\"&nope;z\"/><tok name=\"  spaced   out  \"/></ARVr>"},
        {"name from the DTD", dtd + "<ARVr xmlns:p=\"urn:p\"><item/><item name=\"own\"/>"
                                    "<p:item/><q:item/></ARVr>"},
        {"root in a namespace", "<x:ARVr xmlns:x=\"urn:x\"><a>t</a></x:ARVr>"},
        {"root with an undeclared prefix", "<x:ARVr><a>t</a></x:ARVr>"},
        {"foreign root keeps its text", "<doc>root text<a>t</a></doc>"},
        {"text in our root is dropped", "<ARVr>just text<a/>more</ARVr>"},
        {"nested ARVr is a node", "<ARVr><ARVr>inner</ARVr></ARVr>"},
        {"whitespace is text", "<ARVr>\n <a>\n  <b/>\n </a>\n <c> </c>\n</ARVr>\n"},
        {"cut off inside a note", "<ARVr><a>cut here"},
        {"more after the root", "<ARVr><a>t</a></ARVr><b>u</b>"},
        {"duplicate xml:id", "<ARVr><a xml:id=\"i\">x</a><b xml:id=\"i\">y</b></ARVr>"},
        {"declared ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                "<ARVr><caf\xe9 name=\"\xe9t\xe9\">\xe0 la</caf\xe9></ARVr>"},
        {"stray bytes joined across pieces",
         utf8 + "<ARVr><a>" + pieces + "</a><b>" + pieces + "<c/>" + pieces + "</b></ARVr>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path("case.xml"), c.document);
        // The damaged documents must load too: libxml2 recovers a tree from them, and the streamed
        // tree has to match that recovery node for node.
        EXPECT_EQ(Compare(Path("case.xml"), true), "");
    }

    // The same bytes packed: the reader unpacks what it streams.
    WriteFileBytes(Path("packed.xml.gz"), Gzip(cases[0].document) + "trailing bytes");
    // What follows the end of the gzip stream must neither fail the load nor add to the tree.
    EXPECT_EQ(Compare(Path("packed.xml.gz"), true), "");
}

// A damaged file that still yields nodes is a successful load: Load returns null, and the damage
// is told only by WasDamaged and GetLoadProblem.
TEST_F(StreamingReader, DamageIsRecordedWhereItBegins)
{
    WriteFileBytes(Path("sound.xml"), "<ARVr><a>t</a></ARVr>");
    ASSERT_EQ(Load(Path("sound.xml")), nullptr);
    EXPECT_FALSE(core->WasDamaged());
    EXPECT_EQ(Utf8(core->GetLoadProblem()), "");

    // The first error, not the echoes after it.
    WriteFileBytes(Path("damaged.xml"), "<ARVr>\n<a>t</b>\n<c>");
    ASSERT_EQ(Load(Path("damaged.xml")), nullptr);
    EXPECT_TRUE(core->WasDamaged());
    // The second line begins with the eight characters <a>t</b>, so the parser stands at column 9
    // when it finds the mismatch. That c and the root are never closed are later errors and must
    // not replace this one.
    EXPECT_EQ(Utf8(core->GetLoadProblem()),
              "Opening and ending tag mismatch: a line 2 and b (line 2, column 9)");
    // The wrong end tag still closes a, so c becomes its sibling and not its child, and c is kept
    // although the file ends inside it.
    EXPECT_EQ(Outline(), "a=\"t\", c");
}
