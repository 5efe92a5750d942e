/*
 * Pins down the bytes that saving writes and the tree that loading builds, mostly by sending a
 * small tree through Save and Load and comparing the file's content and a one-line outline. Saved
 * files are ISO-8859-1, with characters outside it written as numeric references. Load returns
 * null for success, which includes damaged files that still yield nodes; a refused file gives an
 * exception and must leave the tree as it was. The tests share one tree and core within a loop, so
 * most loops start each case with NewDocument.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include "support/gzip.h"

#include "core/document_core.h"
#include "core/xml_file_fixture.h"
#include "support/frame_fixture.h"
#include "support/without_override.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Every uncompressed file saved here must begin with exactly this line, newline included, so a
// change of encoding or line end fails nearly all the byte comparisons.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

} // namespace

using NotesFile = XmlFileTest;

// The expected bytes come from a kept file, so a change of the written form is noticed even when
// the program can still read its own output.
TEST_F(NotesFile, SavedExampleHasTheExactBytes)
{
    wxTreeItemId shopping = Add(Root(), "Shopping", "Milk, eggs");
    Add(shopping, "for Sunday", "cake");
    Add(Root(), "2005 plans");

    ASSERT_EQ(Save("example.xml"), nullptr);
    EXPECT_EQ(ReadFileBytes(Path("example.xml")), ReadFileBytes(DataFile("saved-example.xml")));
}

// An empty note and no note at all differ in the file, <visited></visited> against <never/>, but
// after loading the outline shows no note for either of them.
TEST_F(NotesFile, EmptyNoteRecordClosesTheStartTagButWritesNoText)
{
    Add(Root(), "visited", "");
    Add(Root(), "never");
    ASSERT_EQ(Save("empty-notes.xml"), nullptr);
    EXPECT_EQ(ReadFileBytes(Path("empty-notes.xml")),
              Declaration + "<ARVr><visited></visited><never/></ARVr>\n");

    ASSERT_EQ(Load(Path("empty-notes.xml")), nullptr);
    EXPECT_EQ(Outline(), "visited, never");
}

TEST_F(NotesFile, LabelTakesTheElementFormOnlyWhenItReadsBackTheSame)
{
    struct Case
    {
        wxString label;
        std::string element;
    };
    // An element name must be a valid XML name, which rules out the space in "my notes" and the
    // leading digit of "2005", and a colon would be read as a prefix. The omega is a valid name
    // character but has no ISO-8859-1 byte, and names cannot hold references, so that label moves
    // to the attribute as &#937;. Tabs and line ends are references there because a parser turns
    // raw ones in attribute values into spaces.
    const Case cases[] = {
        {"Shopping", "<Shopping/>"},
        {"my notes", "<ARVn name=\"my notes\"/>"},
        {"2005", "<ARVn name=\"2005\"/>"},
        {"a&b", "<ARVn name=\"a&amp;b\"/>"},
        {"", "<ARVn name=\"\"/>"},
        {"ARVn", "<ARVn/>"},
        {"ARVr", "<ARVr/>"},
        {"say \"hi\" <now>", "<ARVn name=\"say &quot;hi&quot; &lt;now&gt;\"/>"},
        {wxString::FromUTF8("Caf\xc3\xa9"), "<Caf\xe9/>"},
        {wxString::FromUTF8("\xce\xa9mega"), "<ARVn name=\"&#937;mega\"/>"},
        {"a:b", "<ARVn name=\"a:b\"/>"},
        {"xml:lang", "<ARVn name=\"xml:lang\"/>"},
        {"tab\there", "<ARVn name=\"tab&#9;here\"/>"},
        {"two\nlines\r", "<ARVn name=\"two&#10;lines&#13;\"/>"},
        {" padded ", "<ARVn name=\" padded \"/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("label \"" + Visible(c.label) + "\"");
        core->NewDocument();
        // Nested, so that ARVr is an ordinary node and not the file's root.
        Add(Add(Root(), "top"), c.label);
        ASSERT_EQ(Save("label.xml"), nullptr);
        // The labels "ARVn" and "" must stay apart: without a name attribute the element's own
        // name is the label, while name="" gives an empty label.
        EXPECT_EQ(ReadFileBytes(Path("label.xml")),
                  Declaration + "<ARVr><top>" + c.element + "</top></ARVr>\n");

        ASSERT_EQ(Load(Path("label.xml")), nullptr);
        wxTreeItemIdValue cookie;
        const wxTreeItemId top = tree->GetFirstChild(Root(), cookie);
        ASSERT_TRUE(top.IsOk());
        const wxTreeItemId child = tree->GetFirstChild(top, cookie);
        ASSERT_TRUE(child.IsOk());
        EXPECT_EQ(Visible(tree->GetItemText(child)), Visible(c.label));
        // The two nodes are top and the labelled one; a label that broke out of its markup could
        // add more.
        EXPECT_EQ(tree->GetChildrenCount(Root(), true), 2u);
    }
}

TEST_F(NotesFile, NotesComeBackUnchanged)
{
    struct Case
    {
        wxString note;
        std::string written;
    };
    // A carriage return needs a reference because XML parsers turn both \r\n and a lone \r into
    // \n, while tabs and \n in element text survive as they are. The ampersand is escaped whatever
    // follows it, so a typed "&amp;" becomes "&amp;amp;" and reads back as typed. The smile is a
    // single reference, 128512, not one for each half of a surrogate pair.
    const Case cases[] = {
        {"a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"},
        {"\"double\" and 'single'", "&quot;double&quot; and 'single'"},
        {"unix\nline", "unix\nline"},
        {"dos\r\nline", "dos&#13;\nline"},
        {"old mac\rline\r", "old mac&#13;line&#13;"},
        {"\ttabbed\t", "\ttabbed\t"},
        {"   ", "   "},
        {"\n", "\n"},
        {"]]> is no CDATA end", "]]&gt; is no CDATA end"},
        {"&amp; stays text", "&amp;amp; stays text"},
        {wxString::FromUTF8("euro \xe2\x82\xac, smile \xf0\x9f\x98\x80"),
         "euro &#8364;, smile &#128512;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("note \"" + Visible(c.note) + "\"");
        core->NewDocument();
        Add(Root(), "n", c.note);
        ASSERT_EQ(Save("note.xml"), nullptr);
        EXPECT_EQ(ReadFileBytes(Path("note.xml")),
                  Declaration + "<ARVr><n>" + c.written + "</n></ARVr>\n");

        ASSERT_EQ(Load(Path("note.xml")), nullptr);
        EXPECT_EQ(Outline(), "n=\"" + Visible(c.note) + "\"");
    }
}

// XML 1.0 allows no control characters below the space except tab, line feed and carriage return,
// and no surrogates or U+FFFE, not even as references. Writing one would make the file unreadable,
// so they are dropped and the text around them is kept.
TEST_F(NotesFile, CharactersXmlCannotHoldAreLeftOut)
{
    const wxString bell(wxUniChar(0x07));
    const wxString nul(wxUniChar(0));
    const wxString nonCharacter(wxUniChar(0xFFFE));
    const wxString surrogate(wxUniChar(0xD800));
    // The label is judged after the bell is dropped: what remains is "bell", a valid element name,
    // so it takes the element form.
    Add(Root(), "bell" + bell, "a" + bell + "b" + nul + "c" + nonCharacter + "d" + surrogate + "e");
    // Nothing remains of this label, so it is written as name="". Of the escape sequence in the
    // note only the escape character goes, and "[0m" stays.
    Add(Root(), bell, wxString(wxUniChar(0x1B)) + "[0m");

    ASSERT_EQ(Save("controls.xml"), nullptr);
    EXPECT_EQ(ReadFileBytes(Path("controls.xml")),
              Declaration + "<ARVr><bell>abcde</bell><ARVn name=\"\">[0m</ARVn></ARVr>\n");
    ASSERT_EQ(Load(Path("controls.xml")), nullptr);
    EXPECT_EQ(Outline(), "bell=\"abcde\", =\"[0m\"");
}

TEST_F(NotesFile, Latin1LettersAreSingleBytes)
{
    // The literals are split because a hex escape takes in all hex digits that follow: in
    // "\x9cber" the b and the e would become part of the number.
    Add(Root(),
        wxString::FromUTF8("\xc3\x9c"
                           "ber"),
        wxString::FromUTF8("na\xc3\xafve caf\xc3\xa9 \xc3\xbf"));
    Add(Root(), wxString::FromUTF8("gr\xc3\xbc\xc3\x9f"
                                   "e aus K\xc3\xb6ln"));

    ASSERT_EQ(Save("latin1.xml"), nullptr);
    // Characters up to 0xFF are written as one byte each, in names, notes and attributes alike:
    // the two UTF-8 bytes C3 9C become DC, and C3 BF becomes FF, the highest there is.
    EXPECT_EQ(ReadFileBytes(Path("latin1.xml")), Declaration + "<ARVr><\xdc"
                                                               "ber>na\xefve caf\xe9 \xff</\xdc"
                                                               "ber>"
                                                               "<ARVn name=\"gr\xfc\xdf"
                                                               "e aus K\xf6ln\"/></ARVr>\n");
    ASSERT_EQ(Load(Path("latin1.xml")), nullptr);
    EXPECT_EQ(Outline(), "\xc3\x9c"
                         "ber=\"na\xc3\xafve caf\xc3\xa9 \xc3\xbf\", "
                         "gr\xc3\xbc\xc3\x9f"
                         "e aus K\xc3\xb6ln");
}

TEST_F(NotesFile, CompressedTypesAreGzipOfThePlainBytes)
{
    wxTreeItemId shopping = Add(Root(), "Shopping", "Milk, eggs");
    Add(shopping, "for Sunday", "cake");
    Add(Root(), "2005 plans");
    ASSERT_EQ(Save("plain.xml", 0), nullptr);
    const std::string plain = ReadFileBytes(Path("plain.xml"));

    // The type decides the packing, not the name: types 1 and 2 both give gzip, even under .Z, and
    // misnamed.xml is packed although it looks plain. Loading it back shows that the reader does
    // not go by the name either.
    const struct
    {
        int type;
        const char* name;
    } cases[] = {{1, "notes.xml.gz"}, {2, "notes.xml.Z"}, {1, "misnamed.xml"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Save(c.name, c.type), nullptr);
        const std::string packed = ReadFileBytes(Path(c.name));
        // A gzip header alone takes 10 bytes. The assertion also stops the test before a file that
        // is empty or too short is unpacked.
        ASSERT_GE(packed.size(), 10u);
        EXPECT_EQ(packed.substr(0, 3), "\x1f\x8b\x08");
        // The content is compared after unpacking, so the test does not depend on how the packed
        // bytes themselves turn out.
        EXPECT_EQ(Gunzip(packed), plain);

        // Empties the tree, so the outline below can come only from the packed file.
        core->NewDocument();
        ASSERT_EQ(Load(Path(c.name)), nullptr);
        EXPECT_EQ(Outline(), "Shopping=\"Milk, eggs\" {for Sunday=\"cake\"}, 2005 plans");
    }
}

// Saving from a node writes that node with all its descendants under a fresh ARVr root, so the
// result is a notes file of its own. Siblings such as Other stay out, and the chosen node's label
// follows the usual rule, as "My leaf" shows.
TEST_F(NotesFile, SubTreeIsItsNodeBelowItsOwnRoot)
{
    wxTreeItemId work = Add(Root(), "Work", "Work note");
    Add(Add(work, "Plans", "Q3"), "Detail");
    wxTreeItemId leaf = Add(Root(), "My leaf", "alone");
    Add(Root(), "Other", "not written");

    ASSERT_EQ(Raised([&] { core->SaveXML(Path("sub.xml"), work, 0); }), nullptr);
    EXPECT_EQ(ReadFileBytes(Path("sub.xml")),
              Declaration + "<ARVr><Work>Work note<Plans>Q3<Detail/></Plans></Work></ARVr>\n");
    ASSERT_EQ(Raised([&] { core->SaveXML(Path("leaf.xml"), leaf, 0); }), nullptr);
    EXPECT_EQ(ReadFileBytes(Path("leaf.xml")),
              Declaration + "<ARVr><ARVn name=\"My leaf\">alone</ARVn></ARVr>\n");
}

TEST_F(NotesFile, NoteBeingEditedIsSavedWithoutTouchingTheModifiedState)
{
    wxTreeItemId first = Add(Root(), "first", "old");
    Add(Root(), "second");
    Select(first);
    Type(" and new");
    // Typing alone must not have set the tree's flag, or the check after saving could not tell
    // whether Save had set it.
    ASSERT_FALSE(tree->m_modified);

    ASSERT_EQ(Save("edited.xml"), nullptr);
    // The typed text is still only in the editor, so Save has to take the selected node's note
    // from there and the other notes from the tree.
    EXPECT_EQ(ReadFileBytes(Path("edited.xml")),
              Declaration + "<ARVr><first>old and new</first><second/></ARVr>\n");
    EXPECT_FALSE(tree->m_modified);
    // Saving does not count as taking the note over from the editor, whose own modified flag must
    // stay set.
    EXPECT_TRUE(editor->IsModified());
}

TEST_F(NotesFile, FilesFromElsewhereLoadAsTheReaderDescribes)
{
    struct Case
    {
        const char* file;
        std::string outline;
    };
    // Each of these files loads without an error, the cut and the wrongly encoded one included. A
    // note cut off in the middle keeps what was read, here "ca".
    const Case cases[] = {
        // A foreign root is the one top-level node; only a name attribute counts.
        {"foreign-root.xml", "library {book=\"First\" {chapter=\"One\"}, shelf}"},
        // Text directly in the root is dropped; the indentation before a first
        // child element is that element's note.
        {"indented.xml", "Work=\"\\n    \" {Plans=\"Q3\"}"},
        // CDATA is no note, and only the first run of text is.
        {"cdata-note.xml", "Recipe, Tea=\"hot\""},
        {"truncated.xml", "Shopping=\"Milk, eggs\" {for Sunday=\"ca\"}"},
        // Stray bytes in a file that says UTF-8 are taken as ISO-8859-1.
        {"wrong-encoding.xml", "Drinks=\"caf\xc3\xa9 au lait\", Food=\"cr\xc3\xaape\""},
        // Entity references are not followed: a small file stays small.
        {"entity-bomb.xml", "lolz {after=\"x\"}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        core->NewDocument();
        // This node must be gone after the load: a file replaces the tree and is not added to it.
        Add(Root(), "previous");
        ASSERT_EQ(Load(DataFile(c.file)), nullptr);
        // The root item keeps this label for any file; a foreign root such as library becomes a
        // node below it.
        EXPECT_EQ(tree->GetItemText(Root()), "ARVr");
        EXPECT_FALSE(HasNote(Root()));
        EXPECT_EQ(Outline(), c.outline);
    }
}

// An OPML outline is refused as a notes file and sent to Import, packed or
// not; any other root, a namespaced opml among them, loads as before.
TEST_F(NotesFile, AnOpmlRootIsRefusedAndEveryOtherRootLoads)
{
    const std::string outline = "<body><outline text=\"a\"/></body>";
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* loaded; // null: refused
    };
    // Only an unprefixed, lower-case opml is refused. The declaration or comment before it does
    // not hide it, and the case cut short shows that the root's start tag is enough to decide. In
    // the outlines of files that load, text="a" does not appear, since only a name attribute makes
    // a label.
    const Case cases[] = {
        {"an OPML outline", "<?xml version=\"1.0\"?>\n<opml version=\"2.0\">" + outline + "</opml>",
         nullptr},
        {"one cut short", "<!-- from an outliner -->\n<opml version=\"1.0\"><body><outl", nullptr},
        {"one gzip-packed", Gzip("<opml>" + outline + "</opml>"), nullptr},
        {"in a default namespace", "<opml xmlns=\"urn:x\">" + outline + "</opml>", nullptr},
        {"under a declared prefix", "<o:opml xmlns:o=\"urn:o\">" + outline + "</o:opml>",
         "opml {body {outline}}"},
        {"another name", "<OPML>" + outline + "</OPML>", "OPML {body {outline}}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        core->NewDocument();
        Add(Root(), "previous");
        ASSERT_TRUE(WriteFileBytes(Path("outline.opml"), c.bytes));
        const std::unique_ptr<ArveloException> error = Load(Path("outline.opml"));
        if (c.loaded)
        {
            // The message is evaluated only when the assertion fails, so error is not null where
            // it is dereferenced.
            ASSERT_EQ(error, nullptr) << error->GetMessage();
            EXPECT_EQ(Outline(), c.loaded);
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetMessage(), "The file is an OPML outline, not a notes file.\n" +
                                           Path("outline.opml") +
                                           ": import it with Tree > Import, or arvelo-cli import");
        // The refusal comes before the tree is replaced, so the earlier document is still there.
        EXPECT_EQ(Outline(), "previous");
    }
}

// Loading made the foreign root library an ordinary node, so saving puts it below ARVr. The saved
// file has one level more than the one that was read.
TEST_F(NotesFile, ForeignFileIsWrappedWhenSavedAgain)
{
    ASSERT_EQ(Load(DataFile("foreign-root.xml")), nullptr);
    ASSERT_EQ(Save("wrapped.xml"), nullptr);
    EXPECT_EQ(ReadFileBytes(Path("wrapped.xml")),
              Declaration + "<ARVr><library><book>First<chapter>One</chapter></book><shelf/>"
                            "</library></ARVr>\n");
}

TEST_F(NotesFile, TruncatedGzipLoadsTheNodesBeforeTheCut)
{
    ASSERT_EQ(Load(DataFile("truncated.xml.gz")), nullptr);
    EXPECT_TRUE(core->WasDamaged());
    EXPECT_EQ(core->GetLoadProblem(), "The compressed data of this file is damaged or cut short.");
    const size_t count = tree->GetChildrenCount(Root(), false);
    // A range and not an exact number, because how many nodes come out before the cut depends on
    // how the data was packed and unpacked.
    EXPECT_GT(count, 500u);
    EXPECT_LT(count, 1000u);
    wxTreeItemIdValue cookie;
    wxTreeItemId node = tree->GetFirstChild(Root(), cookie);
    // A failed count check above does not end the test, so the loop itself stops at an invalid
    // item. It confirms the order and content of the first 500 nodes, not just their number.
    for (int i = 0; i < 500 && node.IsOk(); ++i, node = tree->GetNextChild(Root(), cookie))
    {
        ASSERT_EQ(tree->GetItemText(node), wxString::Format("Node%d", i));
        ASSERT_TRUE(NoteOf(node).StartsWith("note "));
    }
}

TEST_F(NotesFile, UnreadableFileLeavesTheTreeAsItWas)
{
    // Plain words first (the library's, for XML it could not read), then the
    // file and what the system says of it.
    struct Case
    {
        std::string path;
        std::string message;
    };
    const std::string missing = DataFile("no-such-file.xml");
    const std::string locked = Path("locked.xml");
    WriteFileBytes(locked, "<ARVr><secret/></ARVr>");
    // Mode 0 takes away every permission, but a superuser could still open the file. That is why
    // the load below runs under WithoutFileOverride.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const std::string compressed = "The compressed data of this file is damaged or cut short.\n";
    // The first three messages end with the system's own reason, the empty file gets libxml2's
    // words with line and column, and the packed ones name only the file. The sentence for packed
    // data is also what truncated.xml.gz reports as its load problem, but that file loads and
    // these two are refused.
    const Case cases[] = {
        {missing, "The file does not exist.\n" + missing + ": No such file or directory"},
        {locked, "The file cannot be opened.\n" + locked + ": Permission denied"},
        {std::string(ARVELO_TEST_DATA),
         "The file cannot be opened.\n" + std::string(ARVELO_TEST_DATA) + ": Is a directory"},
        {DataFile("empty.xml"),
         "Document is empty\n" + DataFile("empty.xml") + ", line 1, column 1"},
        {DataFile("cut-short.xml.gz"), compressed + DataFile("cut-short.xml.gz")},
        {DataFile("damaged-data.xml.gz"), compressed + DataFile("damaged-data.xml.gz")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        core->NewDocument();
        Add(Add(Root(), "kept", "note"), "child");
        const std::string before = Outline();

        // Declared outside the block so that the error outlives it: user is destroyed right after
        // the load, and the checks run without it.
        std::unique_ptr<ArveloException> error;
        {
            WithoutFileOverride user;
            ASSERT_TRUE(user.IsOk());
            error = Load(c.path);
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Utf8(error->GetMessage()), c.message);
        EXPECT_EQ(error->GetSeverity(), ArveloException::Warning);
        EXPECT_EQ(Outline(), before);
    }
}

TEST_F(NotesFile, FileWithoutRootElementLeavesTheTreeAsItWas)
{
    for (auto [file, line] : {std::pair{"declaration-only.xml", "2"}, {"binary.png", "1"}})
    {
        SCOPED_TRACE(file);
        core->NewDocument();
        Add(Root(), "kept", "note");
        const std::string before = Outline();

        std::unique_ptr<ArveloException> error = Load(DataFile(file));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Utf8(error->GetMessage()), "Start tag expected, '<' not found\n" +
                                                 DataFile(file) + ", line " + line + ", column 1");
        EXPECT_EQ(error->GetSeverity(), ArveloException::Warning);
        EXPECT_EQ(Outline(), before);

        // Still a document that saves whole.
        ASSERT_EQ(Save("kept.xml"), nullptr);
        EXPECT_NE(ReadFileBytes(Path("kept.xml")).find("<kept>note</kept>"), std::string::npos);
    }
}

TEST_F(NotesFile, LoadReplacesTheWholeTree)
{
    // Two levels deep, so that children as well as top nodes have to disappear.
    Add(Add(Root(), "old", "gone"), "older");
    ASSERT_EQ(Load(DataFile("saved-example.xml")), nullptr);
    EXPECT_EQ(Outline(), "Shopping=\"Milk, eggs\" {for Sunday=\"cake\"}, 2005 plans");
    EXPECT_EQ(tree->GetItemText(Root()), "ARVr");
}
