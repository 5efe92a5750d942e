#include "storage/text_links.h"

namespace
{
bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Bytes of UTF-8 sequences count as letters: an address may hold any.
bool IsWordByte(char c)
{
    return IsAsciiAlnum(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsSchemeByte(char c)
{
    return IsAsciiAlnum(c) || c == '+' || c == '-' || c == '.';
}

// What an address holds: anything but blanks, controls and the quotes and
// brackets that usually surround one.
bool IsAddressByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7F)
        return false;
    switch (c)
    {
    case '"':
    case '<':
    case '>':
    case '`':
        return false;
    default:
        return true;
    }
}

// Left out at the end: the marks of the sentence around the address.
bool IsTrailingMark(char c)
{
    switch (c)
    {
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case '\'':
    case ')':
    case ']':
    case '}':
        return true;
    default:
        return false;
    }
}

// A closing bracket that the address itself opened is part of it
// ("…/Thing_(idea)"), unlike the one around it ("(see …)").
bool ClosesOwnBracket(std::string_view address)
{
    if (address.back() != ')')
        return false;
    long depth = 0;
    for (char c : address)
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    return depth >= 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Length of the address's start at the front of text ("https://", "www.",
// "mailto:"), or 0 when none starts there.
std::size_t LeadLength(std::string_view text)
{
    for (std::string_view lead : {"www.", "mailto:"})
        if (StartsWithNoCase(text, lead))
            return lead.size();
    if (text.empty() || !IsAsciiAlnum(text[0]) || (text[0] >= '0' && text[0] <= '9'))
        return 0;
    std::size_t scheme = 1;
    while (scheme < text.size() && IsSchemeByte(text[scheme]))
        ++scheme;
    return text.substr(scheme).substr(0, 3) == "://" ? scheme + 3 : 0;
}
} // namespace

std::vector<TextLinks::Range> TextLinks::Find(std::string_view text)
{
    std::vector<Range> links;
    std::size_t at = 0;
    while (at < text.size())
    {
        const bool wordStart = at == 0 || !IsWordByte(text[at - 1]);
        const std::size_t lead = wordStart ? LeadLength(text.substr(at)) : 0;
        if (lead == 0)
        {
            ++at;
            continue;
        }
        std::size_t end = at + lead;
        while (end < text.size() && IsAddressByte(text[end]))
            ++end;
        std::size_t last = end;
        while (last > at + lead && IsTrailingMark(text[last - 1]) &&
               !ClosesOwnBracket(text.substr(at, last - at)))
            --last;
        // A lead alone ("www." at the end of a sentence) is no address.
        if (last > at + lead)
            links.emplace_back(at, last);
        at = end;
    }
    return links;
}
