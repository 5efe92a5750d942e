/*
 * Checks which stretches of a text count as links. Linked cuts out the ranges that TextLinks::Find
 * returns, so the table can name the expected links as text instead of offsets. The last cases
 * expect an empty list, for text that merely resembles an address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/text_links.h"

namespace
{
std::vector<std::string> Linked(const std::string& text)
{
    std::vector<std::string> found;
    for (const auto& [start, end] : TextLinks::Find(text))
        found.push_back(text.substr(start, end - start));
    return found;
}
} // namespace

TEST(TextLinks, FindsTheAddressesATextViewShowsAsLinks)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> links;
    };
    // Punctuation after an address isn't part of it. A closing bracket stays when its opening one
    // lies inside the address, so "Thing_(idea))" loses just the last bracket.
    const Case cases[] = {
        {"see https://example.com/a?b=1&c=2#top now", {"https://example.com/a?b=1&c=2#top"}},
        {"http://example.com.", {"http://example.com"}},
        {"(see www.example.org/docs), then", {"www.example.org/docs"}},
        {"mail mailto:ilse@example.invalid!", {"mailto:ilse@example.invalid"}},
        {"ftp://host/x file:///tmp/notes.xml", {"ftp://host/x", "file:///tmp/notes.xml"}},
        {"<https://a.example/b> \"http://c.example\"", {"https://a.example/b", "http://c.example"}},
        {"HTTPS://LOUD.EXAMPLE and WWW.LOUD.EXAMPLE", {"HTTPS://LOUD.EXAMPLE", "WWW.LOUD.EXAMPLE"}},
        {"line one\nhttp://next.example\nline three", {"http://next.example"}},
        {"caf\xc3\xa9 https://\xc3\xa9t\xc3\xa9.example/\xc3\xbc",
         {"https://\xc3\xa9t\xc3\xa9.example/\xc3\xbc"}},
        {"(https://en.example/wiki/Thing_(idea))", {"https://en.example/wiki/Thing_(idea)"}},
        // Not addresses.
        {"example.com and user@example.com", {}},
        {"awww.example.com and xwww.example", {}},
        {"http:/one-slash http:// www. mailto:", {}},
        {"3d://model", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Linked(c.text), c.links);
    }
}
