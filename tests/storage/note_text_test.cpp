/*
 * Checks the storage of notes: a Builder gathers pieces with Append, Finish hands them over as a
 * NoteText and makes the builder ready for the next one, and NarrowToLatin1 may then shrink that
 * note. Notes from one builder can share blocks of memory, so the tests look for texts that run
 * into each other, vanish with their builder or break when copies are dropped on two threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "storage/note_text.h"

namespace
{
// The marked ends make a lost or shifted first or last byte visible, which a run of equal letters
// would hide.
std::string Text(char letter, std::size_t length)
{
    std::string text(length, letter);
    if (length > 2)
        text.front() = '<', text.back() = '>';
    return text;
}

// Each text as a list of pieces, gathered one after another by one builder.
std::vector<NoteText> Gathered(const std::vector<std::vector<std::string>>& texts)
{
    // One builder serves all the texts and is gone when this returns, so the notes must keep their
    // bytes alive themselves.
    NoteText::Builder builder;
    std::vector<NoteText> notes;
    for (const auto& pieces : texts)
    {
        for (const std::string& piece : pieces)
            builder.Append(piece);
        notes.push_back(builder.Finish());
    }
    return notes;
}
} // namespace

TEST(NoteText, GatheredTextsComeBackWholeAndNulTerminated)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::string>> texts;
    };
    // The short texts around a long one show that moving to other memory harms neither neighbour.
    // The long ones come both in pieces and at once, as growing and starting out too large are
    // different ways to outgrow a block.
    const std::vector<Case> cases = {
        {"small texts, one piece each", {{"a"}, {"bc"}, {"def"}}},
        {"texts in many pieces", {{"ab", "cd", "ef"}, {Text('x', 300), Text('y', 300), "z"}}},
        {"empty texts between others", {{}, {"a"}, {}, {""}, {"b"}}},
        // 20 texts of 60,000 bytes do not fit into one block.
        {"texts that cross into a new block", std::vector<std::vector<std::string>>(
                                                   20, {Text('m', 30000), Text('n', 30000)})},
        {"a text that grows past the shared blocks",
         {{"before"}, {Text('l', 60000), Text('o', 60000), Text('p', 3000000)}, {"after"}}},
        {"a long text in one piece", {{Text('q', 2500000)}, {"next"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<NoteText> notes = Gathered(c.texts);
        ASSERT_EQ(notes.size(), c.texts.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            std::string expected;
            for (const std::string& piece : c.texts[i])
                expected += piece;
            EXPECT_EQ(notes[i].Bytes(), expected) << "text " << i;
            EXPECT_EQ(notes[i].Size(), expected.size());
            // strlen stops at the first NUL, so an equal length proves that one follows the text
            // directly and none lies inside it.
            EXPECT_EQ(std::strlen(notes[i].CStr()), expected.size()) << "text " << i;
        }
    }
}

TEST(NoteText, CopiesShareTheTextAndOutliveEverythingElse)
{
    // Both are declared outside the block below, so they outlive the list of notes as well as the
    // builder.
    NoteText kept;
    NoteText moved;
    {
        std::vector<NoteText> notes = Gathered({{"first"}, {"second"}, {Text('b', 200000)}});
        kept = notes[0];
        moved = std::move(notes[2]);
        // This compares the two addresses, not the letters.
        EXPECT_EQ(kept.CStr(), notes[0].CStr()) << "a copy copied the text";
        EXPECT_TRUE(notes[2].Empty());
    }
    EXPECT_EQ(kept.Bytes(), "first");
    EXPECT_EQ(moved.Bytes(), Text('b', 200000));
    // Here the target already holds a text, which it has to let go of.
    kept = moved;
    EXPECT_EQ(kept.Bytes(), moved.Bytes());

    const NoteText own(std::string("own text"));
    // Braces are needed: with parentheses this line would declare a function.
    const NoteText empty{std::string()};
    EXPECT_EQ(own.Bytes(), "own text");
    EXPECT_TRUE(empty.Empty());
    EXPECT_STREQ(empty.CStr(), "");
    EXPECT_STREQ(NoteText().CStr(), "");
}

// A snapshot lets go of notes on the writer's thread while the tree lets go
// of the same ones on its own.
TEST(NoteText, CopiesLetGoOnTwoThreadsAtOnce)
{
    // 5000 short texts give the two threads plenty of shared memory to let go of at the same time.
    std::vector<NoteText> notes = Gathered(std::vector<std::vector<std::string>>(5000, {"shared"}));
    std::vector<NoteText> copies = notes;
    std::thread other([&copies] { copies.clear(); });
    notes.clear();
    // The join must come before copies is read below, and before it goes out of scope.
    other.join();
    EXPECT_TRUE(notes.empty() && copies.empty());
}

TEST(NoteText, TextsOfLatin1CharactersTakeOneByteEach)
{
    struct Case
    {
        const char* utf8;
        std::size_t latin1Bytes;
    };
    // The first text has 8 characters in 12 bytes of UTF-8, among them U+0080 and U+00FF, the ends
    // of the range that takes two bytes in UTF-8 and one in Latin-1. Pure ASCII counts as Latin-1
    // without getting shorter; the empty text does not.
    const Case cases[] = {
        {"caf\xC3\xA9 \xC2\xA0\xC3\xBF\xC2\x80", 8},
        {"plain ASCII", 11},
        {"\xC3\xA9", 1},
        {"", 0},
    };
    NoteText::Builder builder;
    std::vector<std::pair<NoteText, const Case*>> kept;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
        builder.Append(c.utf8);
        NoteText note = builder.Finish();
        // Narrowing comes before the next Append, while the note is still the last text the
        // builder gathered and can give its spare bytes back.
        builder.NarrowToLatin1(note);
        EXPECT_EQ(note.IsLatin1(), c.latin1Bytes > 0);
        EXPECT_EQ(note.Size(), c.latin1Bytes);
        EXPECT_EQ(note.Utf8(), c.utf8);
        EXPECT_EQ(std::strlen(note.CStr()), note.Size());
        // The pointer stays valid because it leads into the cases array, not to a copy.
        kept.emplace_back(note, &c);
    }
    // The bytes a narrowed text gave back went to the texts after it, not over it.
    for (const auto& [note, c] : kept)
        EXPECT_EQ(note.Utf8(), c->utf8);

    // A text longer than a block has one of its own, which could not give bytes back.
    std::string accents;
    // 600,000 characters of two bytes make 1,200,000 bytes, more than a block holds.
    for (int i = 0; i < 600000; ++i)
        accents += "\xC3\xA9";
    builder.Append(accents);
    NoteText longNote = builder.Finish();
    builder.NarrowToLatin1(longNote);
    EXPECT_FALSE(longNote.IsLatin1());
    // Compared as a plain truth value, so that a failure does not print more than a megabyte.
    EXPECT_TRUE(longNote.Bytes() == accents);
}
