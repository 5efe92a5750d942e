/*
 * Collects a matcher's hits in one node's label and note, and turns a hit into a line to show.
 * Search records offsets into the text as kept, so LineOf needs the same node with its text
 * unchanged. LineOf cuts at those offsets before converting to UTF-8, since conversion would shift
 * them. PathOf works apart from both, on parent indexes alone.
 */
#include "storage/note_search.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "storage/utf8.h"

namespace
{
bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::string AsUtf8(std::string_view bytes, bool latin1)
{
    if (!latin1)
        return std::string(bytes);
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 8);
    // An ISO-8859-1 byte is its own code point: 0xE9 becomes C3 A9. The cast keeps a signed char
    // from going negative.
    for (const char byte : bytes)
        AppendUtf8(utf8, static_cast<unsigned char>(byte));
    return utf8;
}

// The start of the character count characters before end, stopping at from.
std::size_t CharactersBack(std::string_view text, std::size_t from, std::size_t end,
                           std::size_t count, bool latin1)
{
    std::size_t at = end;
    for (std::size_t n = 0; n < count && at > from; ++n)
    {
        --at;
        // A step back over C3 A9 lands on A9 and must go on to C3, or the cut would split the
        // character. In ISO-8859-1 every byte is a whole character.
        while (!latin1 && at > from && IsContinuation(text[at]))
            --at;
    }
    return at;
}

std::size_t CharactersOn(std::string_view text, std::size_t begin, std::size_t to,
                         std::size_t count, bool latin1)
{
    std::size_t at = begin;
    for (std::size_t n = 0; n < count && at < to; ++n)
    {
        ++at;
        while (!latin1 && at < to && IsContinuation(text[at]))
            ++at;
    }
    return at;
}

// Tabs and carriage returns would show as boxes or gaps in a one-line list.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}
} // namespace

NoteSearch::Searched NoteSearch::Search(const std::vector<Node>& nodes, std::size_t index,
                                        std::vector<Hit>& hits, std::size_t limit) const
{
    const Node& node = nodes[index];
    // The limit counts hits from earlier nodes too: with 3 held and a limit of 5, this node has
    // room for 2.
    const std::size_t before = hits.size();
    bool whole = true;
    if (m_scope != Scope::NotesOnly && hits.size() < limit)
    {
        whole = m_matcher.ForEach(node.label, [&](const TextMatcher::Match& m) {
            hits.push_back({index, true, m});
            return hits.size() < limit;
        });
    }
    if (m_scope != Scope::LabelsOnly && hits.size() < limit)
    {
        // ForEach stands before whole, so the note is searched even when the label's search
        // returned false.
        whole = m_matcher.ForEach(node.note, [&](const TextMatcher::Match& m) {
            hits.push_back({index, false, m});
            return hits.size() < limit;
        }) && whole;
    }
    return {hits.size() - before, !whole};
}

NoteSearch::Line NoteSearch::LineOf(const Node& node, const Hit& hit, std::size_t context)
{
    const std::string_view text = hit.inLabel ? std::string_view(node.label) : node.note.Bytes();
    const bool latin1 = !hit.inLabel && node.note.IsLatin1();
    // substr throws for a start past the end, and clamp needs its lower bound no greater than its
    // upper, so begin is limited first.
    const std::size_t begin = std::min(hit.match.begin, text.size());
    const std::size_t end = std::clamp(hit.match.end, begin, text.size());
    Line line;
    line.number =
        1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + begin, '\n'));
    // With a newline at 2 and a match at 4, from is 3 and the number 2. Looking from begin - 1
    // leaves a match on a newline in the line it ends.
    const std::size_t lineStart = text.rfind('\n', begin == 0 ? 0 : begin - 1);
    const std::size_t from =
        (lineStart == std::string_view::npos || begin == 0) ? 0 : lineStart + 1;
    std::size_t to = text.find('\n', end);
    if (to == std::string_view::npos)
        to = text.size();
    const std::size_t shownFrom = CharactersBack(text, from, begin, context, latin1);
    const std::size_t shownTo = CharactersOn(text, end, to, 2 * context, latin1);
    line.before = OneLine((shownFrom > from ? "\xE2\x80\xA6" : "") +
                          AsUtf8(text.substr(shownFrom, begin - shownFrom), latin1));
    line.match = OneLine(AsUtf8(text.substr(begin, end - begin), latin1));
    line.after = OneLine(AsUtf8(text.substr(end, shownTo - end), latin1) +
                         (shownTo < to ? "\xE2\x80\xA6" : ""));
    return line;
}

std::string NoteSearch::PathOf(const std::vector<Node>& nodes, std::size_t index)
{
    std::vector<std::size_t> chain;
    // NoParent, the largest size_t, ends the climb, as does any index outside the list. Parents
    // must not form a loop.
    for (std::size_t at = index; at < nodes.size(); at = nodes[at].parent)
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!path.empty())
            path += " / ";
        path += nodes[*it].label;
    }
    return path;
}
