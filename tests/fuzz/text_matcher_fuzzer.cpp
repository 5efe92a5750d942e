// Matches arbitrary patterns against arbitrary text kept both ways a note can
// be kept, as UTF-8 and one byte a character: the two must give the very same
// matches and replacements, since the user cannot see how a note is kept.
// The first byte steers the options, the pattern runs to the first NUL and the
// text is what follows, each byte one character. A pattern that reaches the
// library's limits in either form is only run, not compared: where it gives up
// may differ.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "storage/note_text.h"
#include "storage/text_matcher.h"
#include "storage/text_replacement.h"
#include "storage/utf8.h"

namespace
{
using Match = TextMatcher::Match;

[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "text_matcher_fuzzer: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

std::string Shown(const std::vector<Match>& matches)
{
    std::string shown;
    for (const Match& m : matches)
        shown += "[" + std::to_string(m.begin) + ", " + std::to_string(m.end) + ") ";
    return shown;
}

// Every match as the editor counts, in UTF-8 offsets; false at the limits.
bool AllIn(const TextMatcher& matcher, const NoteText& note, std::vector<Match>& found)
{
    return matcher.ForEach(note, [&](const Match& m) {
        if (m.begin >= m.end || m.end > note.Size())
            Fail("a match outside the note or empty", Shown({m}));
        found.push_back(
            {TextMatcher::Utf8Offset(note, m.begin), TextMatcher::Utf8Offset(note, m.end)});
        return true;
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    TextMatcher::Options options;
    options.matchCase = (data[0] & 1) != 0;
    options.wholeWord = (data[0] & 2) != 0;
    options.regex = (data[0] & 4) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = rest.find('\0');
    const std::string_view pattern = rest.substr(0, end);
    const std::string_view bytes = end == std::string_view::npos ? "" : rest.substr(end + 1);

    std::string utf8;
    for (const char byte : bytes)
        AppendUtf8(utf8, byte == '\0' ? 1u : static_cast<unsigned char>(byte));
    NoteText::Builder builder;
    builder.Append(utf8);
    NoteText latin1 = builder.Finish();
    builder.NarrowToLatin1(latin1);
    const NoteText wide(utf8);
    if (!utf8.empty() && (!latin1.IsLatin1() || wide.IsLatin1()))
        Fail("the two forms of the note are not kept as asked", utf8);

    const TextMatcher matcher(pattern, options);
    if (!matcher.Error().empty() && matcher.CanMatch())
        Fail("a pattern with a mistake can match", matcher.Error());
    // The raw bytes as a text of the editor's: any bytes at all, never a crash.
    static_cast<void>(matcher.FindNext(rest));
    static_cast<void>(matcher.FindPrevious(rest, rest.size() / 2));

    std::vector<Match> inLatin1;
    std::vector<Match> inUtf8;
    const bool wholeLatin1 = AllIn(matcher, latin1, inLatin1);
    const bool wholeUtf8 = AllIn(matcher, wide, inUtf8);
    if (!wholeLatin1 || !wholeUtf8)
        return 0;
    if (inLatin1 != inUtf8)
        Fail("a note kept one byte a character matches otherwise than as UTF-8",
             "one byte: " + Shown(inLatin1) + "\nUTF-8: " + Shown(inUtf8));
    const auto first = matcher.FindNext(latin1);
    if (first.has_value() != !inLatin1.empty() ||
        (first && TextMatcher::Utf8Offset(latin1, first->begin) != inLatin1.front().begin))
        Fail("the first match is not the first of all", Shown(inLatin1));

    const auto replacedLatin1 = TextReplacement::Of(matcher, latin1, "<>");
    const auto replacedUtf8 = TextReplacement::Of(matcher, wide, "<>");
    if (!replacedLatin1 || !replacedUtf8 || replacedLatin1->text != replacedUtf8->text ||
        replacedLatin1->matches != inLatin1.size())
        Fail("the replacements differ", replacedUtf8 ? replacedUtf8->text : "(none)");
    return 0;
}
