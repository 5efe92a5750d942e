/*
 * Runs TextMatcher over text held in three ways: plain UTF-8, a NoteText kept as UTF-8 and one
 * narrowed to Latin-1. Samples carry their expected matches in brackets; Unmark turns these into
 * UTF-8 offsets, and the AllIn overloads report what ForEach finds in the same offsets, so one
 * table serves the three forms. Other tests search forward and back from an offset, stop early,
 * give patterns that don't compile and run into the matcher's limit, which has to be told apart
 * from finding nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "storage/note_text.h"
#include "storage/text_matcher.h"

// The PrintTo overloads stand outside the unnamed namespace because googletest finds them by the
// namespace of the argument's type. Inside it they would be passed over and failures would print
// raw bytes or the like.
void PrintTo(const TextMatcher::Match& m, std::ostream* out)
{
    *out << "[" << m.begin << ", " << m.end << ")";
}

void PrintTo(const TextMatcher::Found& found, std::ostream* out)
{
    // Asked first, because a search that hit its limit holds no match and would otherwise print as
    // "no match".
    if (found.limitReached)
        *out << "limit reached";
    else if (found)
        PrintTo(*found, out);
    else
        *out << "no match";
}

namespace
{
using Match = TextMatcher::Match;
using Options = TextMatcher::Options;

constexpr Options AnyCase{};
constexpr Options MatchCase{.matchCase = true};
constexpr Options WholeWord{.wholeWord = true};
constexpr Options Regex{.regex = true};
constexpr Options RegexWholeWord{.wholeWord = true, .regex = true};

// A text with each expected match between [ and ]: the text without the
// brackets, and where the matches lie in it.
struct Marked
{
    std::string text;
    std::vector<Match> matches;
};

// An opening bracket starts a match with a placeholder end, and the closing one fills it in.
// "é[b]" gives the text "éb" and the match 2 to 3, since é takes two bytes. A closing bracket
// needs an open one before it, and a sample can't contain brackets of its own.
Marked Unmark(std::string_view marked)
{
    Marked result;
    for (const char c : marked)
    {
        if (c == '[')
            result.matches.push_back({result.text.size(), 0});
        else if (c == ']')
            result.matches.back().end = result.text.size();
        else
            result.text += c;
    }
    return result;
}

NoteText Latin1Note(std::string_view utf8)
{
    NoteText::Builder builder;
    builder.Append(utf8);
    NoteText note = builder.Finish();
    builder.NarrowToLatin1(note);
    return note;
}

// In UTF-8 the lead bytes C2 and C3 cover U+0080 to U+00FF, so another lead byte means a character
// beyond Latin-1. é (C3 A9) passes, while € (E2 82 AC) fails at its first byte. The input has to
// be valid UTF-8.
bool FitsLatin1(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80 && c != 0xC2 && c != 0xC3 && (c & 0xC0) != 0x80)
            return false;
    }
    return true;
}

std::vector<Match> AllIn(const TextMatcher& matcher, std::string_view utf8)
{
    std::vector<Match> found;
    EXPECT_TRUE(matcher.ForEach(utf8, [&](const Match& m) {
        found.push_back(m);
        return true;
    }));
    return found;
}

// Found in the note as kept, told in UTF-8 offsets as the editor counts.
std::vector<Match> AllIn(const TextMatcher& matcher, const NoteText& note)
{
    std::vector<Match> found;
    EXPECT_TRUE(matcher.ForEach(note, [&](const Match& m) {
        // Offsets in a Latin-1 note count one byte a character: the b of "éb" begins at 1 there
        // and at 2 in UTF-8.
        found.push_back(
            {TextMatcher::Utf8Offset(note, m.begin), TextMatcher::Utf8Offset(note, m.end)});
        return true;
    }));
    return found;
}
} // namespace

TEST(TextMatcher, FindsEveryMatchInTextAndInBothFormsOfNote)
{
    struct Case
    {
        const char* what;
        const char* pattern;
        Options options;
        const char* marked;
    };
    // Ÿ (C5 B8) and the Kelvin sign lie beyond Latin-1, but their other cases, ÿ and k, don't, so
    // a pattern that can't itself be written in Latin-1 may still match in such a note. An open \Q
    // or a comment under (?x) would swallow whatever is put after the pattern to mark the end of a
    // word, so whole-word search has to cope with both.
    const std::vector<Case> cases = {
        {"plain text in any case", "note", AnyCase, "[Note], [NOTE] and [note]s"},
        {"plain text, case matched", "Note", MatchCase, "[Note], NOTE and notes"},
        {"letters beyond ASCII in any case", "été", AnyCase, "[Été], [ÉTÉ] and [été]"},
        {"letters beyond ASCII, case matched", "été", MatchCase, "Été, ÉTÉ and [été]"},
        {"letters beyond Latin-1 in any case", "λόγος", AnyCase, "[ΛΌΓΟΣ] [λόγος] λογο"},
        {"characters of several bytes around a match", "b", MatchCase, "é[b]ü€[b]日"},
        {"a word of several-byte characters", "日本", MatchCase, "[日本]語の[日本]"},
        {"at the very start and end", "ab", AnyCase, "[ab]cd[ab]"},
        {"the whole text", "abc", MatchCase, "[abc]"},
        {"repeats do not overlap", "aa", AnyCase, "[aa][aa]a"},
        {"characters special to patterns are plain", "a.b(c)", AnyCase, "axb(c) [a.b(c)] [A.B(C)]"},
        {"plain text that no Latin-1 note can hold", "€", AnyCase, "price: 5 euro é"},
        {"an empty pattern finds nothing", "", AnyCase, "anything at all"},
        {"whole words", "cat", WholeWord, "[cat], cats, concat, cat_x, ([CAT])"},
        {"whole words among letters beyond ASCII", "cat", WholeWord, "écat catà жcat [cat]."},
        {"whole words, case matched",
         "Cat",
         {.matchCase = true, .wholeWord = true},
         "cat [Cat] Cats écat [Cat]"},
        {"whole words among digits", "v2", WholeWord, "v22 2v2 [v2]-[v2]"},
        {"whole words that begin with a sign", "-x", WholeWord, "a-x, [-x] and -xy"},
        {"a regular expression", "n[o0]te\\d+", Regex, "[note1] n0te [n0te22] note"},
        {"a class of letters beyond ASCII in any case", "caf\\w", Regex, "[café], [CAFÉ], caf."},
        {"a regular expression of whole words", "\\d+", RegexWholeWord, "[12] a34 [56] 7b"},
        {"a regular expression never matches nothing", "x*", Regex, "a[xx]b[x]"},
        {"a regular expression with characters beyond Latin-1", "€|euro", Regex,
         "é [euro] à [EURO] ü"},
        {"a regular expression in any case beyond ASCII", "É+", Regex, "[éé] [É] e"},
        {"whole words around an open \\Q", "\\Qa.b", RegexWholeWord, "[a.b] a.bc axb"},
        {"whole words around a comment", "(?x)cat # animal", RegexWholeWord, "[cat] cats"},
        {"a letter whose other case lies beyond Latin-1", "\xC5\xB8", AnyCase,
         "[\xC3\xBF] y [\xC3\xBF]"},
        {"the Kelvin sign in any case", "\xE2\x84\xAA", AnyCase, "[k] [K] x"},
        {"the same as a whole word", "\xC5\xB8", WholeWord, "[\xC3\xBF] a\xC3\xBF"},
        {"a regular expression in any case beyond Latin-1", "\xC5\xB8+", Regex,
         "[\xC3\xBF\xC3\xBF] y"},
        {"a regular expression asking for UTF", "(*UTF)caf\\w|\\x{FF}", Regex,
         "[caf\xC3\xA9] [\xC3\xBF] caf."},
        {"the same beyond ASCII", "(*UTF)(*UCP)\xC3\xA9t\xC3\xA9", Regex,
         "[\xC3\x89T\xC3\x89] ete"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TextMatcher matcher(c.pattern, c.options);
        EXPECT_EQ(matcher.Error(), "");
        const Marked expected = Unmark(c.marked);
        EXPECT_EQ(AllIn(matcher, expected.text), expected.matches) << "in UTF-8 text";
        EXPECT_EQ(AllIn(matcher, NoteText(expected.text)), expected.matches) << "in a UTF-8 note";
        if (FitsLatin1(expected.text))
        {
            const NoteText latin1 = Latin1Note(expected.text);
            // Without this a note that stayed UTF-8 would pass the check below, and the Latin-1
            // search would go untested.
            ASSERT_TRUE(latin1.IsLatin1() || expected.text.empty());
            EXPECT_EQ(AllIn(matcher, latin1), expected.matches) << "in a Latin-1 note";
        }
    }
}

TEST(TextMatcher, FindsNextAndPreviousFromAnyOffset)
{
    struct Case
    {
        const char* what;
        const char* pattern;
        const char* text;
        bool latin1;
        bool previous;
        std::size_t from;
        std::optional<Match> expected; // in the bytes as kept
    };
    // FindNext starts afresh at the offset, so "aa" from 1 in "aaaa" gives 1 to 3. FindPrevious
    // picks among the matches a search from the start finds: in "aaa" that is 0 to 2, and 1 to 3
    // doesn't count. A match must begin before the offset, so the b at 3 in "abab" is passed over
    // for the one at 1.
    const std::vector<Case> cases = {
        {"next, overlapping the one before", "aa", "aaaa", false, false, 1, Match{1, 3}},
        {"next from the end", "aa", "aaaa", false, false, 4, std::nullopt},
        {"next from beyond the end", "aa", "aaaa", false, false, 9, std::nullopt},
        {"next from inside a character", "a", "éaé a", false, false, 1, Match{2, 3}},
        {"next in a Latin-1 note", "a", "éaé a", true, false, 2, Match{4, 5}},
        {"previous begins last before", "aa", "aaaa", false, true, 4, Match{2, 4}},
        {"previous is a match going forward finds, not one overlapping it", "aa", "aaa", false,
         true, 3, Match{0, 2}},
        {"previous, none before the start", "aa", "aaaa", false, true, 0, std::nullopt},
        {"previous skips what begins at the offset", "b", "abab", false, true, 3, Match{1, 2}},
        {"previous past characters of several bytes", "é", "éaé a", false, true, 6, Match{3, 5}},
        {"previous in a Latin-1 note", "É", "éaé a", true, true, 4, Match{2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TextMatcher matcher(c.pattern, AnyCase);
        const NoteText note = c.latin1 ? Latin1Note(c.text) : NoteText(c.text);
        EXPECT_EQ(c.previous ? matcher.FindPrevious(note, c.from) : matcher.FindNext(note, c.from),
                  c.expected);
        if (!c.latin1)
        {
            EXPECT_EQ(c.previous ? matcher.FindPrevious(c.text, c.from)
                                 : matcher.FindNext(c.text, c.from),
                      c.expected);
        }
    }
}

TEST(TextMatcher, StopsWhenTold)
{
    const TextMatcher matcher("a", AnyCase);
    int calls = 0;
    // The second call returns false and ends the search with two of the four matches unseen.
    // ForEach still returns true, as being told to stop isn't a failure.
    EXPECT_TRUE(matcher.ForEach("a a a a", [&](const Match&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(TextMatcher, BadRegularExpressionSaysWhyAndWhereAndFindsNothing)
{
    struct Case
    {
        const char* pattern;
        Options options;
        const char* where;
    };
    // Positions count characters from 1, not bytes: in "é[z-a]" the a is the fifth character but
    // the sixth byte. "a)(b" would turn into a valid pattern if it were merely set inside a group
    // for whole words, so it has to be refused, with the position in the pattern as given.
    const std::vector<Case> cases = {
        {"ab(c", Regex, "at character 5"},
        {"é[z-a]", Regex, "at character 5"},
        {"*x", Regex, "at character 1"},
        {"a)(b", RegexWholeWord, "at character 2"},
        // One byte, which may be half a character.
        {"a\\Cb", Regex, "at character"},
        {"ab\xC3", MatchCase, "not UTF-8 text at character 3"},
        {"\xB5", Regex, "not UTF-8 text at character 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        const TextMatcher matcher(c.pattern, c.options);
        EXPECT_FALSE(matcher.CanMatch());
        EXPECT_NE(matcher.Error().find(c.where), std::string::npos) << matcher.Error();
        // The message must hold more than the position, so a bare "at character 5" isn't enough.
        EXPECT_GT(matcher.Error().size(), std::string(c.where).size() + 4) << matcher.Error();
        EXPECT_EQ(matcher.FindNext(std::string_view("ab(c *x a)(b")), std::nullopt);
    }
    // As plain text the same characters are only characters.
    EXPECT_EQ(TextMatcher("ab(c", AnyCase).FindNext(std::string_view("xab(c")), (Match{1, 5}));
}

TEST(TextMatcher, APatternPastItsLimitsSaysSoInsteadOfFindingNothing)
{
    // Backtracks without end on a long run of a's not followed by the end.
    const TextMatcher matcher("(a+)+$|TARGET", Regex);
    // A run of 40 a's can be split among the repeats in 2 to the power of 39 ways, and the "!"
    // makes each of them fail. TARGET stands behind it as a match that a plain "no match" would
    // hide.
    const std::string stuck = std::string(40, 'a') + "! TARGET";
    struct Case
    {
        const char* what;
        std::string text;
        bool latin1;
    };
    // The last character decides how the note is kept: € doesn't fit Latin-1, é does.
    const std::vector<Case> cases = {
        {"in UTF-8 text", stuck, false},
        {"in a note kept as UTF-8", stuck + " \xE2\x82\xAC", false},
        {"in a note kept one byte a character", stuck + " \xC3\xA9", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const NoteText note = c.latin1 ? Latin1Note(c.text) : NoteText(c.text);
        ASSERT_EQ(note.IsLatin1(), c.latin1);
        EXPECT_TRUE(matcher.FindNext(note).limitReached);
        EXPECT_FALSE(matcher.FindNext(note).has_value());
        EXPECT_TRUE(matcher.FindPrevious(note, note.Size()).limitReached);
        std::size_t calls = 0;
        // The callback would ask to go on, so the false result comes from the limit, and the count
        // of 0 shows that no match was given first.
        EXPECT_FALSE(matcher.ForEach(note, [&](const Match&) { return ++calls > 0; }));
        EXPECT_EQ(calls, 0u);
        if (!c.latin1)
        {
            EXPECT_TRUE(matcher.FindNext(std::string_view(c.text)).limitReached);
        }
    }
    // The matches before the point it gave up are still given.
    const std::string later = "TARGET " + stuck;
    std::vector<Match> found;
    EXPECT_FALSE(matcher.ForEach(later, [&](const Match& m) {
        found.push_back(m);
        return true;
    }));
    EXPECT_EQ(found, (std::vector<Match>{{0, 6}}));
    // A text it can search to its end is searched as before.
    EXPECT_FALSE(matcher.FindNext(std::string_view("aaaa! TARGET")).limitReached);
    // Four a's split in just 8 ways, so the search gets past them and finds TARGET at 6 to 12.
    EXPECT_EQ(matcher.FindNext(std::string_view("aaaa! TARGET")), (Match{6, 12}));
}
