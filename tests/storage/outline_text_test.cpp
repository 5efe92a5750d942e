// The indented outline a copied branch becomes as plain text: whatever a tree
// holds comes back from it unchanged, and text from elsewhere reads sensibly.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "storage/outline_text.h"
#include "support/files.h"

namespace
{
// Leaves hasNote false, which makes a different entry from Noted with an empty string: the format
// has to tell no note from an empty one.
OutlineEntry Node(std::size_t depth, std::string label)
{
    return OutlineEntry{depth, std::move(label), false, std::string()};
}

OutlineEntry Noted(std::size_t depth, std::string label, std::string note)
{
    return OutlineEntry{depth, std::move(label), true, std::move(note)};
}

// One line per entry, for failure messages that show what differs.
std::string Shown(const std::vector<OutlineEntry>& entries)
{
    std::string text;
    for (const OutlineEntry& entry : entries)
        text += std::to_string(entry.depth) + " [" + entry.label + "]" +
                (entry.hasNote ? " = [" + entry.note + "]" : std::string()) + "\n";
    return text;
}

// The tree as one line, "label=\"note\" {child, child}, label".
std::string Nested(const std::vector<OutlineEntry>& entries)
{
    std::string text;
    // Depth of the entry written last, which is also the number of braces still open. The two
    // agree as long as the first entry has depth 0 and no entry lies more than one level below the
    // one before it.
    std::size_t open = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const OutlineEntry& entry = entries[i];
        // Braces are closed before the separator is chosen, so going from depth 3 back to 0 writes
        // "}}}" and then ", ". Labels a, b, c at depths 0, 1, 0 give "a {b}, c".
        for (; open > entry.depth; --open)
            text += "}";
        if (i > 0)
            text += entry.depth > entries[i - 1].depth ? " {" : ", ";
        open = entry.depth;
        text += entry.label + (entry.hasNote ? "=\"" + entry.note + "\"" : std::string());
    }
    return text + std::string(open, '}');
}

std::string Fixture(const std::string& name)
{
    return ReadFileBytes(std::string(ARVELO_TEST_DATA "/outlines/") + name);
}

// The text comparison gives a readable failure; comparing the entries catches what the text can't
// tell apart. A label "a] = [b" without a note is shown just like label "a" with note "b".
void ExpectRoundTrip(const std::vector<OutlineEntry>& entries)
{
    const std::string written = OutlineText::Write(entries);
    const std::vector<OutlineEntry> read = OutlineText::Read(written);
    EXPECT_EQ(Shown(read), Shown(entries)) << "written as:\n" << written;
    EXPECT_TRUE(read == entries);
}
} // namespace

// The depths in each case start at 0 and go down by at most one level at a time. A bigger jump
// wouldn't survive, as Read puts a line directly below the nearest one indented less, however many
// tabs lie between them.
TEST(OutlineText, TrickyTreesComeBackUnchanged)
{
    struct Case
    {
        const char* what;
        std::vector<OutlineEntry> entries;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"order and depth",
         {Node(0, "a"), Node(1, "a1"), Node(2, "a11"), Node(1, "a2"), Node(0, "b")}},
        {"back up several levels",
         {Node(0, "a"), Node(1, "b"), Node(2, "c"), Node(3, "d"), Node(0, "e")}},
        {"empty note apart from no note",
         {Noted(0, "empty", ""), Node(0, "none"), Noted(0, "x", "x")}},
        {"note of line breaks only", {Noted(0, "a", "\n\n"), Node(1, "child")}},
        {"note lines that look like labels and marks",
         {Noted(0, "a", "\tindented\n| bar\n|\n\\ escaped?\nb"), Node(0, "b")}},
        {"note that begins with spaces and ends with them", {Noted(0, "a", "  two  \n  ")}},
        {"carriage returns in a note", {Noted(0, "a", "dos\r\nline\rmac\r"), Node(1, "b")}},
        {"blank and odd labels",
         {Node(0, ""), Node(1, "   "), Node(1, "\tlead"), Node(0, "| bar"), Node(0, "\\back"),
          Node(0, "trailing  "), Node(0, "in\\side"), Node(0, "two\nlines\r")}},
        {"label that is an escape of another", {Node(0, "\\t"), Node(0, "\\\\"), Node(0, "\\")}},
        {"non-ASCII text", {Noted(0, "caf\xC3\xA9", "\xE2\x82\xAC 5\n\xF0\x9F\x93\x9D")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectRoundTrip(c.entries);
    }
}

TEST(OutlineText, ReadsAsAPersonWouldWriteIt)
{
    const std::string written = OutlineText::Write(
        {Noted(0, "Groceries", "Buy on Friday\n"), Node(1, "Apples"), Noted(1, "Pears", "ripe")});
    // The first note ends in a line break, so it has a second, empty line, written as a bare bar;
    // without that bar the line break would be lost. Note lines carry the indentation of their
    // node, hence the tab before "| ripe".
    EXPECT_EQ(written, "Groceries\n| Buy on Friday\n|\n\tApples\n\tPears\n\t| ripe\n");
}

TEST(OutlineText, TextFromElsewhereBecomesNodes)
{
    struct Case
    {
        const char* what;
        const char* text;
        std::vector<OutlineEntry> entries;
    };
    // With three, two and one tabs, b, c and d still land at depth 1, because the nearest earlier
    // line indented less is a for each of them. In \a\qb the backslash that opens the label is
    // dropped and the one before q stays.
    const Case cases[] = {
        {"lines without a final line end", "a\nb", {Node(0, "a"), Node(0, "b")}},
        {"Windows line ends", "a\r\n\tb\r\n| n\r\n", {Node(0, "a"), Noted(1, "b", "n")}},
        {"old Mac line ends", "a\r\tb\r| n\r|\r", {Node(0, "a"), Noted(1, "b", "n\n")}},
        {"line ends of every kind mixed",
         "a\r\nb\rc\n\r\nd",
         {Node(0, "a"), Node(0, "b"), Node(0, "c"), Node(0, "d")}},
        {"blank lines skipped", "a\n\n\t\n\tb\n", {Node(0, "a"), Node(1, "b")}},
        {"below the nearest line indented less",
         "a\n\t\t\tb\n\t\tc\n\td\ne\n",
         {Node(0, "a"), Node(1, "b"), Node(1, "c"), Node(1, "d"), Node(0, "e")}},
        {"indented alike, siblings at the top", "\t\ta\n\t\tb\n", {Node(0, "a"), Node(0, "b")}},
        {"a note line first is a label", "| x\ny\n", {Node(0, "| x"), Node(0, "y")}},
        {"spaces alone indent, however few", "  a\n", {Node(0, "a")}},
        {"spaces after the tabs of a tab-indented file are the label's",
         "a\n\t  b\n",
         {Node(0, "a"), Node(1, "  b")}},
        {"an unknown escape stands for itself", "\\a\\qb\n", {Node(0, "a\\qb")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<OutlineEntry> read = OutlineText::Read(c.text);
        EXPECT_EQ(Shown(read), Shown(c.entries));
    }
}

TEST(OutlineText, OutlinesFromOtherOutlinersReadAsTheirTree)
{
    struct Case
    {
        const char* fixture;
        const char* tree;
    };
    const Case cases[] = {
        {"spaces-two.txt", "Groceries {Apples, Pears {ripe ones}}, Chores {Laundry, Dishes}"},
        // gcd or the smallest step would make the one-off line a level of its own.
        {"spaces-four-one-off.txt",
         "Trip {Pack {Passport, Tickets}, Book hotel {Call first}, Rent a car}, Home"},
        {"spaces-three-numbered.txt",
         "Chapter one {Section one {Point}, Section two}, Chapter two"},
        // Four spaces, a tab, a tab and four spaces: levels 1, 2, 3 by stops of 8.
        {"tabs-and-spaces.txt", "Project {Design {Build {Parser {Tokens}, Writer}}, Ship}"},
        {"tabs-markers.txt",
         "Plan {Read, Write {Draft, Edit, Publish}, Rest, -no marker, 1.5 no marker}"},
        // A file an earlier version wrote, with every escape it made.
        {"written-before.txt",
         "Groceries=\"Buy on Friday\n\" {  two spaces first, \tlead tab=\"| looks like a "
         "note\n\\ and an escape\n\tindented\" {=\"\", | bar}}, \\back=\"dos\r\nline\" "
         "{two\nlines,    }, caf\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        EXPECT_EQ(Nested(OutlineText::Read(Fixture(c.fixture))), c.tree);
    }

    // The child in "a {}" is a node with an empty label. A dash takes the spaces after it along,
    // while a star followed by a tab isn't a marker, so that label keeps its star. With a at
    // column 4 and b at column 2 no line goes deeper than the one before, and both end at depth 0.
    const struct
    {
        const char* what;
        const char* text;
        const char* tree;
    } inline_cases[] = {
        {"a marker alone is an empty label", "a\n\t- \n", "a {}"},
        {"spaces after a marker are markup too", "-   a\n*\t b\n", "a, *\t b"},
        {"a marker inside the label stays", "a - b\n", "a - b"},
        {"a marker after an escape is the label's", "\\- a\n", "- a"},
        {"a note line's marker stays in the note", "- a\n| - b\n", "a=\"- b\""},
        {"no step deeper anywhere: one level a column", "    a\n  b\n", "a, b"},
        {"spaces and tabs on blank lines skipped", "  a\n   \n\t\n    b\n", "a {b}"},
    };
    for (const auto& c : inline_cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Nested(OutlineText::Read(c.text)), c.tree);
    }
}

TEST(OutlineText, LabelsThatLookLikeMarkupAreWrittenEscaped)
{
    const std::vector<OutlineEntry> entries = {
        Node(0, "- dash"),  Node(1, "* star"),   Node(1, "+ plus"), Node(1, "12. twelve"),
        Node(0, "[ ] box"), Node(0, "[x] done"), Node(0, " space"), Node(0, "- "),
        Node(0, "-dash"),   Node(0, "1.5"),      Node(0, "a - b")};
    const std::string written = OutlineText::Write(entries);
    // Read drops such markers, so "- dash" written bare would come back as "dash". The backslash
    // goes before the marker's first character, as in \12. twelve. "-dash" and "1.5" stay bare
    // because no space follows the dash or the dot, and "a - b" because it doesn't begin with a
    // marker.
    EXPECT_EQ(written, "\\- dash\n\t\\* star\n\t\\+ plus\n\t\\12. twelve\n\\[ ] box\n"
                       "\\[x] done\n\\ space\n\\- \n-dash\n1.5\na - b\n");
    ExpectRoundTrip(entries);
}

// Trees drawn from an alphabet of the characters the format has to handle.
TEST(OutlineText, GeneratedTreesComeBackUnchanged)
{
    // Pieces of several characters, such as a dash with its space, make markers and escapes turn
    // up more often than single characters would.
    const std::string alphabet[] = {"a",  " ", "\t",   "\n",       "\r",  "|",  "\\",
                                    "t",  "n", "1",    "\xC3\xA9", "\\t", "- ", "* ",
                                    "+ ", ".", "[ ] ", "[x] ",     "-"};
    // The fixed seed lets a failing round be run again. The distribution's results depend on the
    // standard library, and the order in which Node's arguments draw on the compiler, so another
    // toolchain may build other trees.
    std::mt19937 random(20261214);
    auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    auto text = [&] {
        std::string out;
        for (int n = pick(7); n > 0; --n)
            out += alphabet[pick(static_cast<int>(std::size(alphabet)))];
        return out;
    };
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<OutlineEntry> entries;
        for (int n = pick(9); n > 0; --n)
        {
            // One level below the last entry is as deep as the next may go. After depth 2, deepest
            // is 3 and the pick below gives 0 to 3; the first entry draws from 0 alone.
            const std::size_t deepest = entries.empty() ? 0 : entries.back().depth + 1;
            OutlineEntry entry =
                Node(static_cast<std::size_t>(pick(static_cast<int>(deepest) + 1)), text());
            entry.hasNote = pick(3) > 0;
            if (entry.hasNote)
                entry.note = text();
            entries.push_back(std::move(entry));
        }
        SCOPED_TRACE(round);
        ExpectRoundTrip(entries);
        // ExpectRoundTrip doesn't end the test, so this stops at the first bad tree instead of
        // reporting up to 2000 of them.
        if (HasFailure())
            return;
    }
}
