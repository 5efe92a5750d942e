// arvelo-cli run as a user runs it, as a child process without a display:
// exit statuses, what each command prints and where, and that nothing it
// reads is ever written to.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/test_folder.h"

namespace
{
// Runs arvelo-cli through Cli and judges it by its exit status, its two output streams and the
// files it leaves. Tests with plain rows hand them as Case to Expect, which runs one command and
// checks it; tests that must also prepare or inspect files bring their own row type and loop.
// Fixtures are read where they lie in Data, while results go to a folder from TestFolder. Rows of
// one table may feed later ones, as when an export is imported again, so their order counts. Round
// trips are judged by the original bytes or by a text export of the result.
const std::string Data = ARVELO_TEST_DATA;
// Data has to stay above the constants built from it: objects at namespace scope in one file are
// initialised in the order they are defined.
const std::string Saved = Data + "/saved-example.xml";
const std::string FindNotes = Data + "/cli-find-notes.xml";
const std::string Truncated = Data + "/truncated.xml";
const std::string RegexLimit = Data + "/regex-limit.xml";
const std::string Binary = Data + "/binary.png";
const std::string Missing = Data + "/no-such-file.xml";

Ended Cli(const std::vector<std::string>& args)
{
    return RunChild(ARVELO_CLI, args);
}

// One command and what it must do. Standard output is compared whole while errHas is only looked
// for, so a row with status 2 and an empty out also proves that no partial result was printed.
struct Case
{
    std::vector<std::string> args;
    int status;
    std::string out;    // the whole of standard output
    std::string errHas; // empty: nothing on standard error
};

// Checks with EXPECT and not ASSERT, so that one failing row does not hide the others. The
// arguments go into the trace because the rows of a table share the same lines of code here.
void Expect(const Case& c)
{
    std::string shown;
    for (const std::string& arg : c.args)
        shown += arg + " ";
    SCOPED_TRACE(shown);
    const Ended ended = Cli(c.args);
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(ended.out, c.out);
    if (c.errHas.empty())
        EXPECT_EQ(ended.err, "");
    else
        EXPECT_NE(ended.err.find(c.errHas), std::string::npos) << ended.err;
}

// Follows links and keeps the permission bits alone. A file that cannot be looked up gives 0, so a
// missing result fails a comparison with 0600 and needs no check of its own.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Follows links, so a link whose target is missing counts as absent.
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The search goes on one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

// Help that was asked for is a result: standard output, status 0. A mistake in the arguments goes
// to standard error with status 2 and leaves standard output empty. The help of export is checked
// in CliExport.
TEST(CliHelp, EveryCommandExplainsItselfAndMistakesAreTold)
{
    for (const char* command : {"check", "stats", "convert", "find"})
    {
        SCOPED_TRACE(command);
        const Ended ended = Cli({command, "--help"});
        EXPECT_EQ(ended.status, 0);
        EXPECT_EQ(ended.out.rfind(std::string("Usage: arvelo-cli ") + command, 0), 0u) << ended.out;
        EXPECT_NE(ended.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(ended.err, "");
    }
    const Ended help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    // The two spaces before the name and the one after it pick out the command's entry in the
    // list, and not the same word inside a sentence.
    for (const char* command : {"check", "stats", "convert", "find"})
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;

    // In the last row, byte C3 opens a two-byte UTF-8 character whose second byte is not there.
    // The a and b before it are characters 1 and 2, hence the report at character 3.
    const Case mistakes[] = {
        {{"frobnicate"}, 2, "", "frobnicate: no such command"},
        {{"check"}, 2, "", "no file given"},
        {{"check", "-x", Saved}, 2, "", "unknown option -x"},
        {{"stats", Saved, Saved}, 2, "", "give one file"},
        {{"convert", Saved}, 2, "", "give the file to read and the file to write"},
        {{"find", "milk"}, 2, "", "give a pattern and at least one file"},
        {{"find", "--labels", "--notes", "x", Saved}, 2, "", "exclude each other"},
        {{"find", "", Saved}, 2, "", "the pattern is empty"},
        {{"find", "-E", "(", Saved}, 2, "", "missing closing parenthesis"},
        // Found byte for byte, it would match half of a character.
        {{"find", "ab\xc3", Saved}, 2, "", "the pattern is not UTF-8 text at character 3"},
    };
    for (const Case& c : mistakes)
        Expect(c);
}

TEST(CliCheck, StatusTellsWholeDamagedOrUnreadable)
{
    const std::string ok = Saved + ": ok, 3 nodes\n";
    // Damage is a finding of check, so it is printed on standard output with status 1. A file that
    // gives no notes at all is told on standard error with status 2.
    const std::string damaged =
        Truncated + ": damaged: Premature end of data in tag ARVn line 2 (line 2, column 53)\n";
    // With several files, each is still reported and the worst status wins: 0 and 1 give 1, and 1
    // and 2 give 2. In the row with Truncated and Missing the damaged line is printed although the
    // second file fails.
    const Case cases[] = {
        {{"check", Saved}, 0, ok, ""},
        {{"check", Saved, FindNotes}, 0, ok + FindNotes + ": ok, 3 nodes\n", ""},
        {{"check", Truncated}, 1, damaged, ""},
        {{"check", Saved, Truncated}, 1, ok + damaged, ""},
        {{"check", Missing}, 2, "", Missing + ": The file does not exist (No such file"},
        {{"check", Binary}, 2, "", Binary + ": Start tag expected"},
        {{"check", Data + "/empty.xml"}, 2, "", "empty.xml: Document is empty"},
        {{"check", Data + "/cut-short.xml.gz"}, 2, "", "damaged or cut short"},
        {{"check", Truncated, Missing}, 2, damaged, Missing},
        {{"check", Data}, 2, "", Data + ": The file cannot be opened (Is a directory)"},
    };
    for (const Case& c : cases)
        Expect(c);
}

TEST(CliStats, CountsAsTheNodeInformationDoes)
{
    // For Saved, the notes are "Milk, eggs" with 10 characters and "cake" with 4, which makes 14.
    // The third node, "2005 plans", has no note, so notes is 2, and "for Sunday" below Shopping
    // makes the depth 2. Truncated still prints its counts but ends with 2, where check gives 1
    // for the same file.
    const Case cases[] = {
        {{"stats", Saved}, 0, "nodes: 3\ndepth: 2\nnotes: 2\ncharacters: 14\n", ""},
        // An ISO-8859-1 note counts é as one character, a line end as one.
        {{"stats", FindNotes}, 0, "nodes: 3\ndepth: 2\nnotes: 3\ncharacters: 93\n", ""},
        {{"stats", Data + "/move-tree.xml"},
         0,
         "nodes: 7\ndepth: 3\nnotes: 7\ncharacters: 43\n",
         ""},
        {{"stats", Truncated},
         2,
         "nodes: 2\ndepth: 2\nnotes: 2\ncharacters: 12\n",
         "damaged, counted what could be read"},
        {{"stats", Missing}, 2, "", "does not exist"},
    };
    for (const Case& c : cases)
        Expect(c);
}

TEST(CliFind, PrintsEachMatchingLineWithItsPath)
{
    // Start of a printed match, before the node's path, the line number and the line itself.
    const std::string f = FindNotes + ": ";
    // Labels and notes are both numbered from 1, so "Recipes / Cakes: 1:" appears once for the
    // label Cakes and once for the first line of its note; the JSON form tells them apart by "in".
    // With -w, "cake" no longer matches Cakes. No match gives status 1, and a missing file gives 2
    // even when another file matched. Searching Truncated for ARVn finds nothing because tag names
    // are not text of the notes, and the damage alone does not raise the status to 2.
    const Case cases[] = {
        {{"find", "flour", FindNotes},
         0,
         f + "Recipes: 2: flour, water\n" + f + "Shopping list: 1: buy flour\n",
         ""},
        {{"find", "Butter", FindNotes}, 0, f + "Recipes: 3: Butter cake\n", ""},
        {{"find", "-i", "butter", FindNotes},
         0,
         f + "Recipes: 1: Bread and butter\n" + f + "Recipes: 3: Butter cake\n" + f +
             "Shopping list: 2: buy butter\n",
         ""},
        // Two matches on one line print it once.
        {{"find", "-i", "b", FindNotes},
         0,
         f + "Recipes: 1: Bread and butter\n" + f + "Recipes: 3: Butter cake\n" + f +
             "Shopping list: 1: buy flour\n" + f + "Shopping list: 2: buy butter\n",
         ""},
        {{"find", "-i", "cake", FindNotes},
         0,
         f + "Recipes: 3: Butter cake\n" + f + "Recipes / Cakes: 1: Cakes\n" + f +
             "Recipes / Cakes: 1: Lemon cake\n",
         ""},
        {{"find", "-iw", "cake", FindNotes},
         0,
         f + "Recipes: 3: Butter cake\n" + f + "Recipes / Cakes: 1: Lemon cake\n",
         ""},
        // ^ and $ stand for the ends of each line, as in grep.
        {{"find", "-E", "^buy", FindNotes},
         0,
         f + "Shopping list: 1: buy flour\n" + f + "Shopping list: 2: buy butter\n",
         ""},
        {{"find", "--labels", "-i", "list", FindNotes},
         0,
         f + "Shopping list: 1: Shopping list\n",
         ""},
        {{"find", "--notes", "-i", "list", FindNotes}, 1, "", ""},
        // A note kept as ISO-8859-1 is found by, and printed as, UTF-8.
        {{"find", "-i", "CAF\xc3\x89", FindNotes},
         0,
         f + "Recipes / Cakes: 2: caf\xc3\xa9 au lait \"quoted\"\n",
         ""},
        {{"find", "--json", "quoted", FindNotes},
         0,
         "{\"file\":\"" + FindNotes +
             "\",\"path\":[\"Recipes\",\"Cakes\"],\"line\":2,\"text\":\"caf\xc3\xa9 au lait "
             "\\\"quoted\\\"\",\"in\":\"note\"}\n",
         ""},
        {{"find", "--json", "--labels", "Shopping", FindNotes},
         0,
         "{\"file\":\"" + FindNotes +
             "\",\"path\":[\"Shopping list\"],\"line\":1,\"text\":\"Shopping list\",\"in\":"
             "\"label\"}\n",
         ""},
        {{"find", "eggs", FindNotes, Saved}, 0, Saved + ": Shopping: 1: Milk, eggs\n", ""},
        {{"find", "nowhere", FindNotes, Saved}, 1, "", ""},
        {{"find", "eggs", Missing, Saved}, 2, Saved + ": Shopping: 1: Milk, eggs\n", Missing},
        {{"find", "ARVn", Truncated}, 1, "", "damaged, searched what could be read"},
    };
    for (const Case& c : cases)
        Expect(c);
}

// Two notes hold a long run of a's that the pattern backtracks over without
// end: neither can be searched, every other note is.
TEST(CliFind, ANoteThePatternIsTooComplexForIsToldAfterEveryOtherNoteIsSearched)
{
    // The nested repeats can split a run of a's in exponentially many ways before the match fails.
    // The second alternative gives the remaining notes something to find, which shows that the
    // search went on after the note it gave up on.
    const std::string pattern = "(a+)+$|TARGET";
    const std::string r = RegexLimit + ": ";
    // Matches in the order they must appear. Garden is listed although its child Roses cannot be
    // searched, and so are notes in other branches.
    const std::string found = r + "Garden: 1: TARGET in the garden\n" + r +
                              "Work / Plans: 2: TARGET plans\n" + r + "Home: 1: TARGET at home\n";
    // Compared as the whole of standard error: one line for the run, naming one note even though
    // two cannot be searched.
    const std::string told = "arvelo-cli: " + pattern +
                             ": the pattern is too complex to search every note; the first it "
                             "could not search: " +
                             RegexLimit + ": Garden / Roses\n";
    // Has no field for the error text, since each row must end with the same line and status 2.
    struct LimitCase
    {
        std::vector<std::string> args;
        std::string out;
    };
    // In the last row the same file is given twice, so its matches are printed twice while the
    // message still comes once. FindNotes adds nothing to the output because the pattern matches
    // nowhere in it.
    const LimitCase cases[] = {
        {{"find", "-E", pattern, RegexLimit}, found},
        {{"find", "-E", "--notes", pattern, RegexLimit}, found},
        // The file searched first is the one named, whatever follows.
        {{"find", "-E", pattern, FindNotes, RegexLimit, RegexLimit}, found + found},
    };
    for (const LimitCase& c : cases)
    {
        // The argument counts are 4, 5 and 6, so the number is enough to tell which row failed. A
        // new row of the same length would blur that.
        SCOPED_TRACE(c.args.size());
        const Ended ended = Cli(c.args);
        EXPECT_EQ(ended.status, 2);
        EXPECT_EQ(ended.out, c.out);
        EXPECT_EQ(ended.err, told);
    }
    // Where it can search every note, nothing changes.
    const Ended plain = Cli({"find", "-E", "TARGET", RegexLimit});
    // The same file with a pattern free of nested repeats ends with 0, so the status 2 above comes
    // from the pattern and not from the file.
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
}

TEST(CliConvert, WritesANewFileAndNeverWhatItReads)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    // Kept in memory from the fixture, so that both the source and the final round trip are
    // compared with bytes no command has touched.
    const std::string original = ReadFileBytes(Saved);
    const std::string in = folder + "/in.xml";
    ASSERT_TRUE(WriteFileBytes(in, original));
    // Set explicitly, because the mode checks at the end expect the converted files to take it
    // over.
    ASSERT_EQ(chmod(in.c_str(), 0600), 0);
    // This link and the hard link below are two more names for in.xml. Converting onto either
    // would overwrite the source, though the paths differ.
    ASSERT_EQ(symlink(in.c_str(), (folder + "/link.xml").c_str()), 0);
    ASSERT_EQ(link(in.c_str(), (folder + "/hard.xml").c_str()), 0);

    struct Conversion
    {
        std::string from, to;
        int status;
        std::string errHas;
        // Whether the command itself should bring the target into being. False does not mean that
        // the target is absent afterwards, since it may have been there before.
        bool written;
    };
    // The second row reads the file the first one wrote, so these two must stay in this order.
    const Conversion conversions[] = {
        {in, folder + "/out.xml.gz", 0, "", true},
        {folder + "/out.xml.gz", folder + "/back.xml", 0, "", true},
        {in, in, 2, "is the file being read", false},
        {in, folder + "/link.xml", 2, "is the same file as " + in, false},
        {in, folder + "/hard.xml", 2, "is the same file as " + in, false},
        {Truncated, folder + "/damaged.xml", 2, "damaged, nothing written", false},
        {Missing, folder + "/missing.xml", 2, "does not exist", false},
        {in, folder + "/no-folder/out.xml", 2, "no-folder/out.xml", false},
    };
    for (const Conversion& c : conversions)
    {
        SCOPED_TRACE(c.from + " -> " + c.to);
        // Has to be asked before the command runs, because afterwards an old target and a new one
        // look alike.
        const bool existed = Exists(c.to);
        const Ended ended = Cli({"convert", c.from, c.to});
        EXPECT_EQ(ended.status, c.status);
        EXPECT_EQ(ended.out, "");
        if (c.errHas.empty())
            EXPECT_EQ(ended.err, "");
        else
            EXPECT_NE(ended.err.find(c.errHas), std::string::npos) << ended.err;
        // For in.xml onto link.xml, written is false but existed is true, so the link must still
        // be there. For missing.xml both are false, so no file may appear.
        EXPECT_EQ(Exists(c.to), c.written || existed);
        // Checked after each row, since a write through the link or the hard link would show up
        // here as changed bytes of the source.
        EXPECT_EQ(ReadFileBytes(in), original);
    }
    // Compressed on the way out, and written back as the window saves it.
    EXPECT_EQ(ReadFileBytes(folder + "/out.xml.gz").substr(0, 2), "\x1f\x8b");
    // The text went from in.xml through the compressed file and back, so equality covers two reads
    // and two writes, including white space and declaration.
    EXPECT_EQ(ReadFileBytes(folder + "/back.xml"), original);
    // A copy of private notes stays private.
    EXPECT_EQ(ModeOf(folder + "/out.xml.gz"), 0600u);
    EXPECT_EQ(ModeOf(folder + "/back.xml"), 0600u);
}

// OPML goes out for other outliners and comes back as the same tree; an
// outline is imported, never read as a notes file, and a damaged or unsafe
// one is refused with its line and nothing written.
TEST(CliOpml, ExportsImportsAndRefusesWhatIsNoNotesFile)
{
    const std::string folder = TestFolder();
    const std::string opml = folder + "/saved.opml";
    const std::string back = folder + "/back.xml";
    // Depth is shown by tabs and a note sits in the _note attribute. "2005 plans" has no note and
    // so no such attribute, not an empty one.
    const std::string outline = "\t<body>\n"
                                "\t\t<outline text=\"Shopping\" _note=\"Milk, eggs\">\n"
                                "\t\t\t<outline text=\"for Sunday\" _note=\"cake\"/>\n"
                                "\t\t</outline>\n"
                                "\t\t<outline text=\"2005 plans\"/>\n"
                                "\t</body>\n"
                                "</opml>\n";
    // The text outline used throughout this file to look at a tree: a tab for each level, and "| "
    // before each line of a note at the level of its node.
    const std::string text = "Shopping\n| Milk, eggs\n\tfor Sunday\n\t| cake\n2005 plans\n";
    const std::string refused = "The file is an OPML outline, not a notes file (import it with "
                                "Tree > Import, or arvelo-cli import)";
    const Case cases[] = {
        {{"export", "--to", "opml", "-o", opml, Saved}, 0, "", ""},
        {{"import", opml, "-o", back}, 0, "", ""},
        {{"export", "--to", "text", back}, 0, text, ""},
        {{"check", opml}, 2, "", opml + ": " + refused},
        {{"export", "--to", "markdown", opml}, 2, "", refused},
        {{"import", Data + "/outliner-extras.opml", "-o", folder + "/garden.xml"}, 0, "", ""},
        {{"export", "--to", "text", folder + "/garden.xml"},
         0,
         "Beds\n\tTomatoes\n\t| Water daily\n\tBeans\nTools\n",
         ""},
        {{"import", Data + "/cut-short.opml", "-o", folder + "/cut.xml"},
         2,
         "",
         "cut-short.opml:7: Premature end of data in tag outline line 5\n"},
        {{"import", Data + "/entity-expansion.opml", "-o", folder + "/entities.xml"},
         2,
         "",
         "entity-expansion.opml:2: declares a document type"},
    };
    for (const Case& c : cases)
        Expect(c);
    const std::string written = ReadFileBytes(opml);
    // The title is the name of the source file without its folders.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n"
                            "\t<head>\n\t\t<title>saved-example.xml</title>\n\t</head>\n",
                            0),
              0u)
        << written;
    EXPECT_NE(written.find(outline), std::string::npos) << written;
    EXPECT_EQ(ModeOf(opml), 0600u);
    // A refused import must not even leave an empty output behind. The path was not there before,
    // so its presence would mean that writing began too early.
    EXPECT_FALSE(Exists(folder + "/cut.xml"));
    EXPECT_FALSE(Exists(folder + "/entities.xml"));
}

// Notes from CherryTree and Zim come in as their trees, what is left out
// told on standard error; an unsafe document is refused and nothing written.
TEST(CliImport, ReadsCherryTreeDocumentsAndZimNotebooks)
{
    const std::string folder = TestFolder();
    const std::string notebook = Data + "/zim-notebook";
    const std::string unsafe = folder + "/unsafe.ctd";
    // The document type starts on the second line, which is the line the refusal must name. The
    // entity it defines points outside the document and is used in a node's name.
    WriteFileBytes(unsafe, "<?xml version=\"1.0\"?>\n<!DOCTYPE cherrytree [\n"
                           "<!ENTITY x SYSTEM \"http://example.invalid/\">]>\n"
                           "<cherrytree><node name=\"&x;\"/></cherrytree>\n");
    // Something left out is a notice and not a failure: those rows write to standard error yet end
    // with 0. The text exports read the files imported just before them. In the expected text a
    // bare | is an empty line within a note, and Recipes stands without a note because its photo
    // was not taken in.
    const Case cases[] = {
        {{"import", Data + "/cherrytree/nested.ctd", "-o", folder + "/nested.xml"}, 0, "", ""},
        {{"export", "--to", "text", folder + "/nested.xml"},
         0,
         "Garden\n| Beds by the south wall\n| second line & more\n\tTomatoes & peppers\n"
         "\t| Water daily, café\n\t\tSeeds\n\tBeans\n\t| echo \"code node\"\nTools\n",
         ""},
        {{"import", Data + "/cherrytree/objects.ctd", "-o", folder + "/objects.xml"},
         0,
         "",
         "arvelo-cli: " + Data +
             "/cherrytree/objects.ctd: Objects: the attached file plan.pdf "
             "left out\n"},
        {{"import", notebook, "-o", folder + "/notebook.xml"},
         0,
         "",
         "arvelo-cli: " + notebook + ": Recipes/photo.png: not a page, left out\n"},
        {{"export", "--to", "text", folder + "/notebook.xml"},
         0,
         "Home\n| ====== Home ======\n| Created Friday 01 January 2027\n|\n"
         "| Welcome **bold** and [[Home:Sub Page|a link]].\n|\n"
         "\tA page\n\t| A page with CR LF\n\t|\n"
         "\tSub Page\n\t| ===== Sub Page =====\n\t| * [ ] a task\n\t| \t* indented\n\t|\n"
         "Journal\n\t2027\n\t\tWeek 1\n\t\t| Week one\n\t\t|\n"
         "Plain\n| Key: no zim header\n|\n| kept as written\n|\nRecipes\n",
         ""},
        {{"import", unsafe, "-o", folder + "/unsafe.xml"},
         2,
         "",
         "unsafe.ctd:2: declares a document type, which a CherryTree document has no need of"},
    };
    for (const Case& c : cases)
        Expect(c);
    EXPECT_FALSE(Exists(folder + "/unsafe.xml"));
}

TEST(CliExport, WritesEachFormatWholeOrABranch)
{
    // The heading level follows the depth, so "for Sunday" below Shopping gets two signs. A node
    // without a note gives its heading alone.
    const std::string markdown =
        "# Shopping\n\nMilk, eggs\n\n## for Sunday\n\ncake\n\n# 2005 plans\n\n";
    // A branch is named by its path from the top, with " / " between labels, which is why "for
    // Sunday" alone finds no node. The exported branch starts again at level one: its heading has
    // one sign here and two in the whole tree. The row with the file before --to shows that
    // options may follow it.
    const Case cases[] = {
        {{"export", "--help"}, 0, "", ""},
        {{"export", "--to", "markdown", Saved}, 0, markdown, ""},
        {{"export", Saved, "--to", "text"},
         0,
         "Shopping\n| Milk, eggs\n\tfor Sunday\n\t| cake\n2005 plans\n",
         ""},
        {{"export", "--to", "markdown", "--node", "Shopping / for Sunday", Saved},
         0,
         "# for Sunday\n\ncake\n\n",
         ""},
        {{"export", "--to", "markdown", "--node", "for Sunday", Saved},
         2,
         "",
         "no node for Sunday"},
        {{"export", "--to", "pdf", Saved},
         2,
         "",
         "--to takes markdown, text, html, opml or folder"},
        {{"export", "--to", "folder", Saved}, 2, "", "a folder needs -o FOLDER"},
        {{"export", "--to", "markdown", Saved, "-o"}, 2, "", "each take a value"},
        {{"export", "--to", "markdown", Truncated}, 2, "", "damaged, nothing exported"},
        {{"export", "--to", "markdown", Missing}, 2, "", "does not exist"},
    };
    for (const Case& c : cases)
    {
        // The help row is the one with two arguments. Its empty out is not an expectation, so it
        // is checked by its first words here and kept away from Expect, which would compare the
        // whole text.
        if (c.args.size() == 2)
        {
            const Ended help = Cli(c.args);
            EXPECT_EQ(help.status, 0);
            EXPECT_EQ(help.out.rfind("Usage: arvelo-cli export", 0), 0u) << help.out;
            continue;
        }
        Expect(c);
    }
    const Ended html = Cli({"export", "--to", "html", Saved});
    EXPECT_EQ(html.status, 0);
    EXPECT_NE(html.out.find("<h3>for Sunday</h3>\n<pre>cake</pre>"), std::string::npos) << html.out;
    // A disk that is full under standard output fails the export, never silently.
    const Ended full = RunChild(
        "/bin/sh", {"-c", "exec \"$0\" export --to markdown \"$1\" >/dev/full", ARVELO_CLI, Saved});
    // On Linux /dev/full opens normally and fails on writing with "no space left". With buffered
    // output that may surface only when the buffer is flushed, so a status settled earlier would
    // be 0. The shell's exec lets the program take its place, so this is the program's own status.
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("standard output: "), std::string::npos) << full.err;
}

TEST(CliImport, ExportedFilesAndFoldersComeBackAsTheNotesFile)
{
    const std::string folder = TestFolder();
    const std::string original = ReadFileBytes(Saved);
    struct Round
    {
        // Serves as the value of --to and also as the name of the imported file, which keeps the
        // rounds from overwriting one another.
        const char* to;
        std::string exported;
    };
    const Round rounds[] = {{"markdown", folder + "/tree.md"},
                            {"text", folder + "/tree.txt"},
                            {"folder", folder + "/tree"}};
    for (const Round& r : rounds)
    {
        SCOPED_TRACE(r.to);
        const std::string back = folder + "/" + r.to + ".xml";
        EXPECT_EQ(Cli({"export", "--to", r.to, Saved, "-o", r.exported}).status, 0);
        const Ended ended = Cli({"import", r.exported, "-o", back});
        EXPECT_EQ(ended.status, 0) << ended.err;
        // Compares bytes and not just the tree, so labels, notes, order and layout must all
        // survive the way out and back.
        EXPECT_EQ(ReadFileBytes(back), original);
        EXPECT_EQ(ModeOf(back), 0600u);
        // A folder needs the execute bit to be entered, hence 0700 against 0600 for a file. The
        // std::string around r.to makes == compare the text; two char pointers would be compared
        // by address.
        EXPECT_EQ(ModeOf(r.exported), std::string(r.to) == "folder" ? 0700u : 0600u);
    }
    // The second row uses tree.md from the first round above. Without -o, import has nowhere to
    // write and treats that as a mistake in the arguments.
    const Case refused[] = {
        {{"import", Binary, "-o", folder + "/binary.xml"}, 2, "", "binary.png:3: a binary file"},
        {{"import", folder + "/tree.md"}, 2, "", "give the file or folder to read and -o OUT"},
    };
    for (const Case& c : refused)
        Expect(c);
    EXPECT_FALSE(Exists(folder + "/binary.xml"));
}

TEST(CliImport, MarkdownInAnyOfItsNamesAndEncodingsComesIn)
{
    const std::string folder = TestFolder();
    struct Round
    {
        const char* fixture;
        const char* outline; // the notes file imported, exported as our own outline
        // The whole of standard error, so an empty string demands silence.
        std::string err;
    };
    // The UTF-16 file is read without a word, while falling back to Windows-1252 is told with the
    // line that was not UTF-8. That message does not make the import fail: the status stays 0.
    const Round rounds[] = {
        {"trip.markdown", "Trip\n| Pack light\n\tDay one\n", ""},
        {"utf-16le.md", "Tea \U0001F375\n| Green, caf\u00e9\n\tPot\n", ""},
        {"windows-1252.md",
         "Menu\n| Soup of the day\n| Caf\u00e9 cr\u00e8me \u20ac 2\n\t\u201cSpecials\u201d\n",
         "arvelo-cli: " + Data +
             "/markdown/windows-1252.md: line 4: not UTF-8 text; read as Windows-1252\n"},
    };
    for (const Round& r : rounds)
    {
        SCOPED_TRACE(r.fixture);
        const std::string out = folder + "/" + r.fixture + ".xml";
        const Ended imported = Cli({"import", Data + "/markdown/" + r.fixture, "-o", out});
        EXPECT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.err, r.err);
        // A second run reads the imported file back, so the comparison covers what was stored and
        // not merely what the import understood.
        const Ended exported = Cli({"export", "--to", "text", out});
        EXPECT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported.out, r.outline);
    }
}

TEST(CliImport, OutlinesFromOtherOutlinersComeInAsTheirTree)
{
    const std::string folder = TestFolder();
    struct Round
    {
        const char* fixture;
        const char* outline; // the notes file imported, exported as our own outline
    };
    // Tags such as @today stay part of the label, and the empty line inside the plumber's note
    // comes out as a bare |. "Report: draft" keeps its colon, since it does not end the line.
    const Round rounds[] = {
        {"example.taskpaper", "Home\n"
                              "\tCall plumber @today\n"
                              "\t| Ask about the sink.\n"
                              "\t|\n"
                              "\t| Before Friday.\n"
                              "\tBuy paint @done(2027-01-02)\n"
                              "\tGarden @weekend\n"
                              "\t\tMow\n"
                              "Work\n"
                              "| Standalone note of Work\n"
                              "\tReport: draft\n"},
        {"spaces-two.txt",
         "Groceries\n\tApples\n\tPears\n\t\tripe ones\nChores\n\tLaundry\n\tDishes\n"},
    };
    for (const Round& r : rounds)
    {
        SCOPED_TRACE(r.fixture);
        const std::string out = folder + "/" + r.fixture + ".xml";
        const Ended imported = Cli({"import", Data + "/outlines/" + r.fixture, "-o", out});
        EXPECT_EQ(imported.status, 0) << imported.err;
        const Ended exported = Cli({"export", "--to", "text", out});
        EXPECT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported.out, r.outline);
    }
}

TEST(CliImport, AFolderChangedByHandImportsWhollyAndTellsWhatItsIndexLacks)
{
    const std::string folder = TestFolder();
    const std::string tree = folder + "/tree";
    ASSERT_EQ(Cli({"export", "--to", "folder", Saved, "-o", tree}).status, 0);
    // The branch's folder renamed, a note file gone, a new note added.
    ASSERT_EQ(std::rename((tree + "/Shopping").c_str(), (tree + "/Errands").c_str()), 0);
    // The index still lists this file, so the import finds an entry with nothing behind it.
    // Ideas.md, added next, is the opposite: a file with no entry.
    ASSERT_EQ(std::remove((tree + "/2005 plans.md").c_str()), 0);
    WriteFileBytes(tree + "/Ideas.md", "later");
    const Ended ended = Cli({"import", tree, "-o", folder + "/back.xml"});
    EXPECT_EQ(ended.status, 0);
    // First comes the entry whose file is gone, with its line in the index, then what the index
    // does not name. The old Shopping folder causes no message of its own, because Shopping.md is
    // still there.
    EXPECT_EQ(ended.err,
              "arvelo-cli: " + tree + ": arvelo-index.txt:3: no 2005 plans.md here; skipped\n" +
                  "arvelo-cli: " + tree +
                  ": Errands: not in arvelo-index.txt; imported after the nodes it names\n" +
                  "arvelo-cli: " + tree +
                  ": Ideas.md: not in arvelo-index.txt; imported after the nodes it names\n");
    // Renaming the folder parts the branch from its node: Shopping keeps its note but loses its
    // child, and Errands appears as a new node without a note that holds "for Sunday". Both
    // additions follow the indexed nodes.
    EXPECT_EQ(Cli({"export", "--to", "text", folder + "/back.xml"}).out,
              "Shopping\n| Milk, eggs\nErrands\n\tfor Sunday\n\t| cake\nIdeas\n| later\n");
}

// Whatever the command and whichever file is at fault, reading or writing:
// one line, that file named once and first, then the reason.
TEST(CliErrors, OneLineNamesTheFileOnceThenTheReason)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    const std::string markdown = folder + "/in.md";
    ASSERT_TRUE(WriteFileBytes(markdown, "# a\n"));
    // no-folder is never created, so an output below it cannot be opened. Each use adds its own
    // ending.
    const std::string nowhere = folder + "/no-folder/out";
    struct Failure
    {
        std::vector<std::string> args;
        // The file at fault, which is the input in some rows and the output in others. When
        // writing fails, the readable input must not be blamed.
        std::string file;
        std::string reason;
    };
    const Failure failures[] = {
        {{"check", Missing}, Missing, "The file does not exist (No such file or directory)"},
        {{"check", Data}, Data, "The file cannot be opened (Is a directory)"},
        {{"check", Binary}, Binary, "Start tag expected, '<' not found (line 1, column 1)"},
        {{"check", Data + "/cut-short.xml.gz"},
         Data + "/cut-short.xml.gz",
         "The compressed data of this file is damaged or cut short."},
        {{"stats", Missing}, Missing, "The file does not exist"},
        {{"find", "x", Missing}, Missing, "The file does not exist"},
        {{"convert", Missing, folder + "/out.xml"}, Missing, "The file does not exist"},
        {{"convert", Saved, nowhere + ".xml"}, nowhere + ".xml", "No such file or directory"},
        {{"export", "--to", "markdown", Missing}, Missing, "The file does not exist"},
        {{"export", "--to", "text", Saved, "-o", nowhere + ".txt"},
         nowhere + ".txt",
         "No such file or directory"},
        {{"import", Missing, "-o", folder + "/out.xml"}, Missing, "No such file or directory"},
        {{"import", Binary, "-o", folder + "/out.xml"}, Binary, ":3: a binary file, not text"},
        {{"import", markdown, "-o", nowhere + ".xml"},
         nowhere + ".xml",
         "No such file or directory"},
    };
    for (const Failure& f : failures)
    {
        SCOPED_TRACE(f.args.front() + " naming " + f.file);
        const Ended ended = Cli(f.args);
        EXPECT_EQ(ended.status, 2);
        // No colon is demanded after the name, because a fault at a known line continues with its
        // number, as in "binary.png:3: a binary file".
        EXPECT_EQ(ended.err.rfind("arvelo-cli: " + f.file, 0), 0u) << ended.err;
        // Catches a reason that carries the path again, as happens when a lower layer's message is
        // passed on with a prefix added.
        EXPECT_EQ(CountOf(ended.err, f.file), 1u) << ended.err;
        // Together with the next check this means one complete line: a single line break, and it
        // is the last character.
        EXPECT_EQ(CountOf(ended.err, "\n"), 1u) << ended.err;
        EXPECT_EQ(ended.err.back(), '\n');
        EXPECT_NE(ended.err.find(f.reason), std::string::npos) << ended.err;
    }

    // A line break in a name is shown as \n, so that the line stays one.
    struct Broken
    {
        std::vector<std::string> args;
        std::string expected;
    };
    // One name fails on reading and one on writing, so both ways of reporting are covered. In the
    // expected text "\\n" is a backslash followed by the letter n.
    const Broken broken[] = {
        {{"check", folder + "/no\nsuch.xml"},
         "arvelo-cli: " + folder +
             "/no\\nsuch.xml: The file does not exist (No such file or "
             "directory)\n"},
        {{"export", "--to", "text", Saved, "-o", folder + "/no\nfolder/out.txt"},
         "arvelo-cli: " + folder + "/no\\nfolder/out.txt: No such file or directory\n"},
    };
    for (const Broken& b : broken)
    {
        SCOPED_TRACE(ShownArgs(b.args));
        const Ended ended = Cli(b.args);
        EXPECT_EQ(ended.status, 2);
        EXPECT_EQ(ended.err, b.expected);
    }
}

// A copy of notes is never more readable than what it was made of: a new
// file takes the source's mode, a file written over keeps its own within it,
// and import and export stay readable by the user alone.
TEST(CliCopies, AreNeverMoreReadableThanTheirSource)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    // The mask can be read only by setting another, so it is set to 0 and put back at once. No
    // file may be created between the two calls, or it would get wider permissions than the user's
    // mask allows.
    const mode_t umaskNow = umask(0);
    umask(umaskNow);
    struct Copy
    {
        const char* command;
        mode_t source;
        mode_t existing; // 0: no file there yet
        bool linked;     // the file there has another name: written in place
        // The mode before the umask is applied, which the check at the end does for new files.
        mode_t expected;
    };
    // The result holds only bits that both sides allow. Source 0640 over an existing 0604 leaves
    // 0600, as the group bit is missing on one side and the bit for others on the other. Import
    // and export are also limited to 0600: a 0644 source gives 0600, while 0400 stays 0400 and
    // does not gain the write bit.
    const Copy copies[] = {
        {"convert", 0600, 0, false, 0600},    {"convert", 0644, 0, false, 0644},
        {"convert", 0600, 0644, false, 0600}, {"convert", 0640, 0604, false, 0600},
        {"convert", 0644, 0600, false, 0600}, {"convert", 0600, 0644, true, 0600},
        {"import", 0644, 0, false, 0600},     {"import", 0400, 0, false, 0400},
        {"import", 0600, 0644, false, 0600},  {"export", 0640, 0, false, 0600},
        {"export", 0600, 0644, false, 0600},  {"export", 0600, 0644, true, 0600},
    };
    // Goes into the file names, so that rows with the same command do not meet files or modes left
    // by an earlier one.
    int n = 0;
    for (const Copy& c : copies)
    {
        const std::string command = c.command;
        const std::string base = folder + "/" + std::to_string(n++);
        SCOPED_TRACE(base + ": " + command);
        const std::string source = base + (command == "import" ? "-in.md" : "-in.xml");
        const std::string out = base + (command == "export" ? "-out.md" : "-out.xml");
        ASSERT_TRUE(
            WriteFileBytes(source, command == "import" ? "# a\n\nsecret\n" : ReadFileBytes(Saved)));
        // Done after the content is written, because a source with mode 0400 could not be opened
        // for writing by an ordinary user.
        ASSERT_EQ(chmod(source.c_str(), c.source), 0);
        if (c.existing != 0)
        {
            ASSERT_TRUE(WriteFileBytes(out, "old"));
            ASSERT_EQ(chmod(out.c_str(), c.existing), 0);
        }
        if (c.linked)
        {
            // Gives the output a second name. Putting a new file in its place would part the two
            // names, so these rows take the other way of writing, where the old mode has to be
            // narrowed on the same file.
            ASSERT_EQ(link(out.c_str(), (out + ".link").c_str()), 0);
        }
        const std::vector<std::string> args =
            command == "convert" ? std::vector<std::string>{"convert", source, out}
            : command == "import"
                ? std::vector<std::string>{"import", source, "-o", out}
                : std::vector<std::string>{"export", "--to", "markdown", source, "-o", out};
        const Ended ended = Cli(args);
        ASSERT_EQ(ended.status, 0) << ended.err;
        // Shows that the copy was really made; otherwise the mode checked next could be that of
        // the old file, left untouched.
        EXPECT_NE(ReadFileBytes(out), "old");
        // The umask cuts the mode only where the file is new. Under a umask of 027, a new copy of
        // a 0644 source is expected to have 0640, while a file written over is compared with the
        // table as it stands.
        EXPECT_EQ(ModeOf(out), c.existing != 0 ? c.expected : c.expected & ~umaskNow);
    }
}
