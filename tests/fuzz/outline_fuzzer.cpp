// Reads arbitrary bytes as an outline to import: it never crashes, what it
// reads makes a tree, and our own outline of it reads back the same.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "storage/outline_text.h"

namespace
{
[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "outline_fuzzer: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<OutlineEntry> first = OutlineText::Read(text);
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        const std::size_t deepest = i == 0 ? 0 : first[i - 1].depth + 1;
        if (first[i].depth > deepest)
            Fail("a node deeper than a child of the one before",
                 "node " + std::to_string(i) + " at depth " + std::to_string(first[i].depth));
        if (!first[i].hasNote && !first[i].note.empty())
            Fail("a note without its record", first[i].note);
    }
    const std::string written = OutlineText::Write(first);
    const std::vector<OutlineEntry> second = OutlineText::Read(written);
    if (second != first)
    {
        std::size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        Fail("our own outline read back otherwise", "from node " + std::to_string(at) + " of " +
                                                        std::to_string(first.size()) + "\n" +
                                                        written);
    }
    return 0;
}
