#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

/// Finds the web and mail addresses in a note's text, as a desktop text
/// view shows them as links: a scheme and "://" ("https://…", "file:///…"),
/// "www." or "mailto:" at the start of a word, up to the next blank, with
/// the marks that end a sentence around it left out.
class TextLinks
{
public:
    /// Start and end (one past) of each address, in the text's bytes (UTF-8).
    using Range = std::pair<std::size_t, std::size_t>;

    static std::vector<Range> Find(std::string_view text);
};
