#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "storage/note_text.h"
#include "storage/text_matcher.h"

/// A text with every match of a matcher replaced, as UTF-8, whichever way the
/// text is kept. Nothing when the pattern reached its limits in the text:
/// half a replacement is never made.
class TextReplacement
{
public:
    struct Replaced
    {
        std::string text;
        std::size_t matches = 0;
    };

    static std::optional<Replaced> Of(const TextMatcher& matcher, std::string_view utf8,
                                      std::string_view replacement);
    static std::optional<Replaced> Of(const TextMatcher& matcher, const NoteText& note,
                                      std::string_view replacement);
};
