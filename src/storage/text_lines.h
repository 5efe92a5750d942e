#pragma once

#include <cstddef>
#include <string_view>

/// The lines of a text one after another. A line ends at "\n", at "\r\n" or
/// at a "\r" alone, as older Mac files end theirs; a line end as the text's
/// last bytes starts no line after it.
class TextLines
{
public:
    explicit TextLines(std::string_view text)
        : m_text(text), m_nextFeed(text.find('\n')), m_nextReturn(text.find('\r'))
    {
    }

    /// The next line without its line end; false when the text has no more.
    bool Next(std::string_view& line);
    /// Where the line after the last one given starts.
    std::size_t Offset() const { return m_next; }

    /// The number of the line, counting from 1, that offset lies on.
    static std::size_t LineAt(std::string_view text, std::size_t offset);

private:
    std::string_view m_text;
    std::size_t m_next = 0;
    // Where the next of each was found, npos when none is left; looked for
    // again once m_next has passed it.
    std::size_t m_nextFeed;
    std::size_t m_nextReturn;
};
