/*
 * Builds a new UTF-8 text in one pass over the matches: the stretch before a match is copied, then
 * the replacement, and the tail follows the last match. The kept bytes passed along must be the
 * ones the matcher's offsets count in.
 */
#include "storage/text_replacement.h"

#include "storage/utf8.h"

namespace
{
using Match = TextMatcher::Match;

// Kept bytes as UTF-8: a note kept in ISO-8859-1 is widened piece by piece.
void AppendKept(std::string& out, std::string_view kept, bool latin1)
{
    if (!latin1)
    {
        out += kept;
        return;
    }
    // Each ISO-8859-1 byte is its own code point; without the cast a signed char would make 0xE9
    // negative.
    for (const char byte : kept)
        AppendUtf8(out, static_cast<unsigned char>(byte));
}

template <typename Text>
std::optional<TextReplacement::Replaced> ReplacedIn(const TextMatcher& matcher, const Text& text,
                                                    std::string_view kept, bool latin1,
                                                    std::string_view replacement)
{
    TextReplacement::Replaced replaced;
    // Counts in kept bytes, not output: in "a cat b" the match 2 to 5 copies "a " and leaves " b"
    // from 5.
    std::size_t done = 0;
    const bool whole = matcher.ForEach(text, [&](const Match& match) {
        AppendKept(replaced.text, kept.substr(done, match.begin - done), latin1);
        replaced.text += replacement;
        done = match.end;
        ++replaced.matches;
        return true;
    });
    if (!whole)
        return std::nullopt;
    AppendKept(replaced.text, kept.substr(done), latin1);
    return replaced;
}
} // namespace

std::optional<TextReplacement::Replaced>
TextReplacement::Of(const TextMatcher& matcher, std::string_view utf8, std::string_view replacement)
{
    return ReplacedIn(matcher, utf8, utf8, false, replacement);
}

std::optional<TextReplacement::Replaced>
TextReplacement::Of(const TextMatcher& matcher, const NoteText& note, std::string_view replacement)
{
    return ReplacedIn(matcher, note, note.Bytes(), note.IsLatin1(), replacement);
}
