#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class NoteText;

/// What the user typed into a find box, compiled once and matched against the
/// editor's text, labels and notes as they are kept, UTF-8 or ISO-8859-1,
/// without widening them. Offsets are bytes into the text as given. A match
/// is never empty. Safe to use from several threads at once.
class TextMatcher
{
public:
    struct Options
    {
        bool matchCase = false;
        /// Only where neither side touches a letter, digit or underscore, in any script.
        bool wholeWord = false;
        /// The pattern is a regular expression (PCRE2's syntax) instead of plain text.
        bool regex = false;
    };

    struct Match
    {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool operator==(const Match&) const = default;
    };

    /// A match or none. A pattern that backtracks without end gives up at the
    /// library's limits on its work: then none means none before that point,
    /// and the text could not be searched to its end.
    struct Found
    {
        std::optional<Match> match;
        bool limitReached = false;

        explicit operator bool() const { return match.has_value(); }
        bool has_value() const { return match.has_value(); }
        const Match& operator*() const { return *match; }
        const Match* operator->() const { return &*match; }
        bool operator==(const std::optional<Match>& other) const
        {
            return !limitReached && match == other;
        }
    };

    /// The pattern is UTF-8. Never throws for a bad pattern: see Error.
    TextMatcher(std::string_view pattern, Options options);
    TextMatcher(TextMatcher&&) noexcept;
    TextMatcher& operator=(TextMatcher&&) noexcept;
    ~TextMatcher();

    /// Why the pattern cannot be used, for the user; empty when it can.
    const std::string& Error() const { return m_error; }
    /// True when it can find something: it compiled and is not empty.
    bool CanMatch() const;
    const Options& GetOptions() const { return m_options; }

    /// The first match beginning at or after from in UTF-8 text.
    Found FindNext(std::string_view utf8, std::size_t from = 0) const;
    /// The last of the matches ForEach gives that begins before before, in UTF-8 text.
    Found FindPrevious(std::string_view utf8, std::size_t before) const;
    /// The same in a note, with offsets into its bytes as kept. A note gives
    /// the same matches whether it is kept as UTF-8 or as ISO-8859-1.
    Found FindNext(const NoteText& note, std::size_t from = 0) const;
    Found FindPrevious(const NoteText& note, std::size_t before) const;

    /// Calls found with each match in turn, not overlapping, until it returns
    /// false. False when the pattern reached its limits before the text's end.
    [[nodiscard]] bool ForEach(std::string_view utf8,
                               const std::function<bool(const Match&)>& found) const;
    [[nodiscard]] bool ForEach(const NoteText& note,
                               const std::function<bool(const Match&)>& found) const;

    /// Where an offset into a note's bytes as kept falls in its UTF-8 form,
    /// which is what the editor counts in.
    static std::size_t Utf8Offset(const NoteText& note, std::size_t kept);

private:
    struct Compiled;
    /// Null, with the reason in error, when the pattern does not compile.
    static std::unique_ptr<Compiled> Compile(std::string_view pattern, const Options& options,
                                             bool utf, std::string& error);

    Found Next(std::string_view text, bool latin1, std::size_t from) const;
    Found Previous(std::string_view text, bool latin1, std::size_t before) const;
    bool ForEachIn(std::string_view text, bool latin1,
                   const std::function<bool(const Match&)>& found) const;

    Options m_options;
    std::string m_error;
    std::unique_ptr<Compiled> m_utf8;
    /// Null when ISO-8859-1 texts are widened to UTF-8 for m_utf8 instead.
    std::unique_ptr<Compiled> m_latin1;
    bool m_widenLatin1 = false;
};
