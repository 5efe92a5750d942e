// Reads arbitrary bytes as an outline to import, and as a TaskPaper file: it
// never crashes, what it reads makes a tree, and our own outline of it reads
// back the same.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "storage/outline_text.h"
#include "storage/task_paper.h"

namespace
{
[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "outline_fuzzer: %s\n%s\n", what, detail.c_str());
    // The trap kills the process without running exit handlers, so the message goes out first;
    // libFuzzer takes the signal for a crash and keeps the input.
    std::fflush(stderr);
    __builtin_trap();
}

// Entries stand in document order, so depths alone give the nesting: a depth may fall by any
// amount but rise by one at most. Depths 0, 1, 2, 0 pass; 0, 2 fails at node 1, and a first node
// at depth 1 fails at node 0.
void CheckDepths(const std::vector<OutlineEntry>& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::size_t deepest = i == 0 ? 0 : entries[i - 1].depth + 1;
        if (entries[i].depth > deepest)
            Fail("a node deeper than a child of the one before",
                 "node " + std::to_string(i) + " at depth " + std::to_string(entries[i].depth));
        // An empty note with the flag set passes; only text without the flag fails.
        if (!entries[i].hasNote && !entries[i].note.empty())
            Fail("a note without its record", entries[i].note);
    }
}

/// Gathers a TaskPaper file's nodes as OutlineText gathers an outline's.
class Entries : public OutlineReceiver
{
public:
    void OnNode(std::size_t depth, std::string label) override
    {
        entries.push_back(OutlineEntry{depth, std::move(label), false, std::string()});
    }

    void OnNoteLine(std::string_view line) override
    {
        if (entries.empty())
            Fail("a note line before any node", std::string(line));
        OutlineEntry& entry = entries.back();
        // The flag, not the text, tells whether a line came before, so an empty first line still
        // counts: "" then "a" gives "\na".
        if (entry.hasNote)
            entry.note += '\n';
        entry.hasNote = true;
        entry.note += line;
    }

    std::vector<OutlineEntry> entries;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Entries tasks;
    // TaskPaper nodes are checked for depth and notes only; the round trip below is the outline's.
    TaskPaper::Read(text, tasks);
    CheckDepths(tasks.entries);
    const std::vector<OutlineEntry> first = OutlineText::Read(text);
    CheckDepths(first);
    const std::string written = OutlineText::Write(first);
    const std::vector<OutlineEntry> second = OutlineText::Read(written);
    if (second != first)
    {
        std::size_t at = 0;
        // Stops at the shorter list's end too: if only the first 3 of 5 nodes came back, it
        // reports node 3 of 5.
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        Fail("our own outline read back otherwise", "from node " + std::to_string(at) + " of " +
                                                        std::to_string(first.size()) + "\n" +
                                                        written);
    }
    return 0;
}
