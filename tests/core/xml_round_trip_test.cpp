/*
 * Saves trees and loads them back, comparing every node's depth, label and note. RandomText draws
 * labels and notes, RoundTrip builds a tree from them, and ExpectEveryTypeLoadsBack takes a
 * snapshot, writes all three file types and loads each in turn. The expected snapshot leaves out
 * characters XML cannot hold, while the loaded one is compared as it is. Fixed trees add a very
 * long note and very deep nesting, which random ones would not reach.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <vector>

#include "core/xml_file_fixture.h"
#include "support/tree_walk.h"

namespace
{
// One node in document order: its depth fixes the nesting, its place the order.
struct Entry
{
    size_t depth;
    wxString label;
    // Empty for a node with an empty note and for one without a record, so the comparison does not
    // tell these two apart.
    wxString note;
};

// The characters XML 1.0 allows: below 0x20 only tab, line feed and carriage return, and above
// that neither surrogates nor 0xFFFE and 0xFFFF. The writer's own filter must agree with this, or
// the snapshots differ.
bool IsXmlChar(std::uint32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// What a file can carry of a text.
wxString Storable(const wxString& text)
{
    wxString kept;
    for (wxUniChar c : text)
        if (IsXmlChar(c.GetValue()))
            kept += c;
    return kept;
}

// The note is cut to 200 characters so that a failure with the ten-megabyte note stays readable.
// The full length is printed beside it, which shows a difference that lies further on.
std::string Describe(const Entry& entry)
{
    return "depth " + std::to_string(entry.depth) + " label \"" + Visible(entry.label) +
           "\" note \"" + Visible(entry.note.Left(200)) + "\" (" +
           std::to_string(entry.note.length()) + " characters)";
}

// Labels and notes from all of Unicode, with more of what files find hard.
class RandomText
{
public:
    explicit RandomText(unsigned seed) : m_random(seed) {}

    // Gives 0 to bound - 1, so the bound must be at least 1.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    std::uint32_t Between(std::uint32_t low, std::uint32_t high)
    {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(m_random);
    }

    wxString Label()
    {
        static const char* const special[] = {"",     "ARVn",     "ARVr", "a:b",   "xml:lang",
                                              "2005", "my notes", "a&b",  "_x.y-z"};
        // One label in ten is a special case, two are valid names, and seven are free text of
        // about 0 to 13 characters, so empty labels come up here too.
        switch (Below(10))
        {
        case 0:
            return special[Below(std::size(special))];
        case 1:
        case 2:
            return Name();
        default:
            return Text(Below(14), false);
        }
    }

    /// A note, or null for a node without a note record.
    bool Note(wxString& note)
    {
        // Three nodes in ten get no record, one an empty note, one a long note from 200 characters
        // up and five a short one. When the result is false the argument is left untouched, so the
        // caller passes in an empty string.
        switch (Below(10))
        {
        case 0:
        case 1:
        case 2:
            return false;
        case 3:
            note.clear();
            return true;
        case 4:
            note = Text(200 + Below(3000), true);
            return true;
        default:
            note = Text(1 + Below(80), true);
            return true;
        }
    }

    // The length is a minimum, because pieces are added whole. The longest token has nine
    // characters, so a text can end up to eight over: Text(1, true) may return all of "<![CDATA[".
    wxString Text(int length, bool forNote)
    {
        wxString text;
        while (static_cast<int>(text.length()) < length)
            AddPiece(text, forNote);
        return text;
    }

private:
    // A valid XML name, in or out of ISO-8859-1.
    wxString Name()
    {
        // The second range runs from 0xC0 to 0xD6 and stops just before the multiplication sign at
        // 0xD7, which no XML name may contain.
        wxString name(wxUniChar(Below(2) ? 'A' + Below(26) : 0xC0 + Below(0x17)));
        for (int i = Below(10); i > 0; --i)
        {
            // One character in six is a Greek capital. It is outside ISO-8859-1, so a name that
            // has one cannot be written as an element name in the file.
            const int kind = Below(6);
            name += wxUniChar(kind == 0   ? '0' + Below(10)
                              : kind == 1 ? static_cast<int>(Between(0x391, 0x3A9))
                              : kind == 2 ? ".-_"[Below(3)]
                                          : 'a' + Below(26));
        }
        return name;
    }

    void AddPiece(wxString& text, bool forNote)
    {
        static const char* const tokens[] = {"\r\n",      "]]>",   "&amp;",   "<!--",
                                             "<![CDATA[", "&#13;", "</ARVr>", "\"'"};
        // The limits add up, so each branch's share is the distance to the one before: 35 percent
        // letters and digits, 8 percent blanks, 6 percent line breaks and so on. A changed limit
        // also changes the share of the next branch.
        const int kind = Below(100);
        if (kind < 35)
            text += wxUniChar(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[Below(62)]);
        else if (kind < 43)
            text += wxUniChar(" \t"[Below(2)]);
        else if (kind < 49)
            text += wxUniChar("\n\r"[Below(2)]);
        else if (kind < 57)
            text += wxUniChar("<>&\"';:][!?/=#%"[Below(15)]);
        else if (kind < 61)
            text += tokens[Below(std::size(tokens))];
        else if (kind < 69)
            text += wxUniChar(Between(0xA0, 0xFF));
        else if (kind < 71)
            text += wxUniChar(Between(0x80, 0x9F));
        else if (kind < 79)
            text += wxUniChar(Below(4) ? Between(0x100, 0xD7FF) : Between(0xE000, 0xFFFD));
        else if (kind < 85)
            text += wxUniChar(Between(0x10000, 0x10FFFF));
        else if (kind < 89)
            text += wxUniChar(IllegalChar(forNote));
        else
            text += wxUniChar('a' + Below(26));
    }

    // The toolkit draws labels, so NUL and lone surrogates go into notes only.
    std::uint32_t IllegalChar(bool forNote)
    {
        // Labels draw from 0 to 2 only, which rules out the last two kinds, NUL and surrogates.
        const int kind = Below(forNote ? 5 : 3);
        if (kind == 0)
            return Below(2) ? 0xFFFE : 0xFFFF;
        if (kind == 1 || kind == 2)
        {
            const std::uint32_t c = Between(1, 0x1F);
            // Tab, line feed and carriage return are legal in XML, so they are replaced by 0x0B to
            // keep the result an illegal character.
            return c == 0x09 || c == 0x0A || c == 0x0D ? 0x0B : c;
        }
        return kind == 3 ? 0 : Between(0xD800, 0xDFFF);
    }

    // Every draw advances this one generator, so an added or removed draw changes all labels,
    // notes and shapes that follow.
    std::mt19937 m_random;
};

class RoundTrip : public XmlFileTest
{
protected:
    // Picks the overload by hasNote, so a node without a note gets no record instead of an empty
    // one.
    wxTreeItemId AddNode(const wxTreeItemId& parent, const wxString& label, bool hasNote,
                         const wxString& note)
    {
        return hasNote ? Add(parent, label, note) : Add(parent, label);
    }

    void BuildRandomTree(RandomText& random, int nodes)
    {
        core->NewDocument();
        std::vector<wxTreeItemId> recent;
        for (int i = 0; i < nodes; ++i)
        {
            // Mostly below one of the last few nodes, so trees grow deep as well as wide.
            const wxTreeItemId parent = recent.empty() || random.Below(3) == 0
                                            ? Root()
                                            : recent[random.Below(recent.size())];
            wxString note;
            // The note is drawn in a statement of its own. As a call argument beside Label it
            // could be drawn before or after it, since C++ leaves that order open, and the same
            // seed could then give different trees.
            const bool hasNote = random.Note(note);
            recent.push_back(AddNode(parent, random.Label(), hasNote, note));
            // Only the last eight nodes can become parents, which lets branches grow downwards
            // while older ones are left behind.
            if (recent.size() > 8)
                recent.erase(recent.begin());
        }
    }

    // Each new node is the parent of the next. The chain is added to the tree as it stands, and
    // the number in each label and note shows the level at which a difference lies.
    void AddChain(int depth, const wxString& label)
    {
        wxTreeItemId item = Root();
        for (int i = 0; i < depth; ++i)
            item = Add(item, label + std::to_string(i), "level " + std::to_string(i));
    }

    /// The whole tree in document order, as a file can hold it.
    std::vector<Entry> Snapshot(bool storable) const
    {
        // With storable set, this is what a file should give back; without it, the text is taken
        // unfiltered, so an illegal character that came through a load would be noticed.
        std::vector<Entry> entries;
        WalkTree(*tree, Root(), [&](const wxTreeItemId& item, std::size_t depth) {
            const wxString label = tree->GetItemText(item);
            const wxString note = NoteOf(item);
            entries.push_back(
                {depth, storable ? Storable(label) : label, storable ? Storable(note) : note});
        });
        return entries;
    }

    /// Saves the tree with each file type and checks that every file loads
    /// back as the same tree; returns the bytes written.
    size_t ExpectEveryTypeLoadsBack(const std::string& what)
    {
        // Taken before the first load, because every load replaces the tree.
        const std::vector<Entry> expected = Snapshot(true);
        const char* names[] = {"tree.xml", "tree.xml.gz", "tree.xml.Z"};
        size_t bytes = 0;
        // All three files are written before any is read. Otherwise the second and third would be
        // saved from a loaded tree and could repeat an error of the first.
        for (int type = 0; type < 3; ++type)
        {
            auto error = Save(names[type], type);
            EXPECT_EQ(error, nullptr)
                << what << " type " << type << ": " << (error ? Utf8(error->GetMessage()) : "");
            struct stat info;
            // The size is only for the printed summary, so a file that is missing adds nothing
            // here and is reported by the checks.
            if (stat(Path(names[type]).c_str(), &info) == 0)
                bytes += static_cast<size_t>(info.st_size);
        }
        for (int type = 0; type < 3; ++type)
        {
            SCOPED_TRACE(what + " saved with type " + std::to_string(type));
            auto error = Load(Path(names[type]));
            EXPECT_EQ(error, nullptr) << (error ? Utf8(error->GetMessage()) : "");
            // A file of ours holds nothing that a Save would drop.
            EXPECT_EQ(core->GetForeignContent(), 0u);
            EXPECT_FALSE(core->WasDamaged());
            ExpectSame(expected, Snapshot(false));
        }
        return bytes;
    }

    // Compares node by node and stops at the first difference, since one lost or extra node shifts
    // all that follow. The counts are compared only when the common part agrees, which catches
    // nodes missing or added at the end.
    static void ExpectSame(const std::vector<Entry>& expected, const std::vector<Entry>& loaded)
    {
        for (size_t i = 0; i < expected.size() && i < loaded.size(); ++i)
        {
            const Entry& want = expected[i];
            const Entry& got = loaded[i];
            if (want.depth != got.depth || want.label != got.label || want.note != got.note)
            {
                ADD_FAILURE() << "node " << i << " differs\n  expected " << Describe(want)
                              << "\n  loaded   " << Describe(got);
                return;
            }
        }
        EXPECT_EQ(loaded.size(), expected.size()) << "node count";
    }
};
} // namespace

TEST_F(RoundTrip, RandomTreesLoadBackWithEveryFileType)
{
    constexpr int Trees = 200;
    // A fixed seed makes a failing tree come up again on the next run with the same standard
    // library.
    RandomText random(20240611);
    size_t nodes = 0;
    size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Trees; ++i)
    {
        BuildRandomTree(random, 1 + random.Below(120));
        // The first tree also gets a chain of 1000 levels, far deeper than the random part grows
        // with at most 120 nodes.
        if (i == 0)
            AddChain(1000, "deep");
        nodes += tree->GetChildrenCount(Root(), true);
        bytes += ExpectEveryTypeLoadsBack("tree " + std::to_string(i));
        // The first failing tree is enough to study, so the rest are not run.
        if (HasFailure())
            break;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    // For the record, not a limit.
    std::cout << "round trip: " << Trees << " trees, " << nodes << " nodes, 3 file types, " << bytes
              << " bytes written, " << seconds.count() << " s\n";
}

// libxml2 by default refuses a single text of more than ten million bytes, so the note is made
// longer than that.
TEST_F(RoundTrip, NoteOverTenMegabytesAndWhatFollowsIt)
{
    RandomText random(99);
    const wxString block = random.Text(1000, true);
    wxString huge;
    huge.reserve(10'600'000);
    // The last block takes the text past the limit by no more than its own length, about a
    // thousand characters, so the reserved space is enough.
    while (huge.length() < 10'500'000)
        huge += block;
    wxTreeItemId big = Add(Root(), "big", huge);
    // A child and a later sibling show that reading goes on correctly after the huge note.
    Add(big, "inside", "child of the big note");
    Add(Root(), "after", "still here");
    ExpectEveryTypeLoadsBack("ten megabyte note");
}

// The chain goes far beyond the 256 levels at which libxml2 usually stops, and each level has a
// note to compare.
TEST_F(RoundTrip, ChainThreeThousandDeep)
{
    AddChain(3000, "n");
    Add(Root(), "sibling", "after the chain");
    ExpectEveryTypeLoadsBack("3000-deep chain");
    // The tree is now the one loaded from the last file: 3000 nodes of the chain and the sibling.
    EXPECT_EQ(tree->GetChildrenCount(Root(), true), 3001u);
}
