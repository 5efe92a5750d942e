#include "storage/text_lines.h"

#include <algorithm>

bool TextLines::Next(std::string_view& line)
{
    if (m_next >= m_text.size())
        return false;
    // Each looked for again only once passed: one pass over the text however
    // few or many of either it holds.
    if (m_nextFeed < m_next)
        m_nextFeed = m_text.find('\n', m_next);
    if (m_nextReturn < m_next)
        m_nextReturn = m_text.find('\r', m_next);
    const std::size_t end = std::min(m_nextFeed, m_nextReturn);
    if (end == std::string_view::npos)
    {
        line = m_text.substr(m_next);
        m_next = m_text.size();
        return true;
    }
    line = m_text.substr(m_next, end - m_next);
    const bool crlf = m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n';
    m_next = end + (crlf ? 2 : 1);
    return true;
}

std::size_t TextLines::LineAt(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line +=
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    return line;
}
