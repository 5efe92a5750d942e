#include "storage/node_name_index.h"

#include <algorithm>
#include <cstdint>

#include "storage/text_matcher.h"

namespace
{
// How well a word sits in a name; the lower the better.
enum Fit : std::uint8_t
{
    StartsName,
    StartsWord,
    InsideWord,
    Absent = 255
};

bool IsWordByte(char byte)
{
    const auto c = static_cast<unsigned char>(byte);
    // Bytes beyond ASCII are taken as letters: they mostly are.
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z') || c == '_';
}

// The words are views into query and must not outlive it.
std::vector<std::string_view> Words(std::string_view query)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < query.size())
    {
        const std::size_t begin = query.find_first_not_of(" \t\r\n", at);
        if (begin == std::string_view::npos)
            break;
        std::size_t end = query.find_first_of(" \t\r\n", begin);
        if (end == std::string_view::npos)
            end = query.size();
        words.push_back(query.substr(begin, end - begin));
        at = end;
    }
    return words;
}
} // namespace

NodeNameIndex::NodeNameIndex(std::vector<std::string> names)
{
    std::size_t size = 0;
    for (const std::string& name : names)
        size += name.size() + 1;
    m_joined.reserve(size);
    m_starts.reserve(names.size());
    for (std::string& name : names)
    {
        // A line break inside a name would pass for the end of the name.
        std::replace(name.begin(), name.end(), '\n', ' ');
        m_starts.push_back(m_joined.size());
        m_joined += name;
        m_joined += '\n';
        // Frees each name once copied, so the names are not all held twice.
        std::string().swap(name);
    }
}

std::string_view NodeNameIndex::Name(std::size_t index) const
{
    const std::size_t begin = m_starts[index];
    const std::size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_joined.size();
    // Leaves out the closing line break: for "ab" and "cd" the starts are 0 and 3, and name 0 is
    // the 2 bytes from 0.
    return std::string_view(m_joined).substr(begin, end - begin - 1);
}

std::vector<std::size_t> NodeNameIndex::Find(std::string_view query) const
{
    const std::vector<std::string_view> words = Words(query);
    if (words.empty() || m_starts.empty())
        return {};
    // The sum of each word's best fit, per name; Absent once a word is missing.
    std::vector<std::uint16_t> score(m_starts.size(), 0);
    std::vector<std::uint8_t> best(m_starts.size());
    for (std::string_view word : words)
    {
        std::fill(best.begin(), best.end(), Absent);
        const TextMatcher matcher(word, {});
        std::size_t name = 0;
        // Plain text: no pattern that could reach the library's limits.
        static_cast<void>(matcher.ForEach(m_joined, [&](const TextMatcher::Match& m) {
            // Matches come in order, and no word holds the line break.
            while (name + 1 < m_starts.size() && m_starts[name + 1] <= m.begin)
                ++name;
            const Fit fit = m.begin == m_starts[name]            ? StartsName
                            : !IsWordByte(m_joined[m.begin - 1]) ? StartsWord
                                                                 : InsideWord;
            best[name] = std::min<std::uint8_t>(best[name], fit);
            return true;
        }));
        for (std::size_t i = 0; i < score.size(); ++i)
            score[i] = (best[i] == Absent || score[i] == Absent) ? Absent : score[i] + best[i];
    }
    // One number per name to sort by: the name itself first, then the
    // score, the length and the tree's order.
    const std::size_t whole = words.size() == 1 ? words.front().size() : 0;
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < score.size(); ++i)
    {
        if (score[i] == Absent)
            continue;
        const std::uint64_t length = std::min<std::size_t>(Name(i).size(), 0xFFFF);
        const std::uint64_t inexact =
            whole > 0 && score[i] == StartsName && length == whole ? 0 : 1;
        keys.push_back(inexact << 63 | std::uint64_t(score[i]) << 48 | length << 32 | i);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::size_t> found(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        found[k] = static_cast<std::size_t>(keys[k] & 0xFFFFFFFF);
    return found;
}
