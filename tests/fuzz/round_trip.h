#pragma once

// Shared by the notes-file fuzzer and the test that replays the inputs it
// found: how an input turns into a file, and how two loads are compared.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz/fuzz_input.h"
#include "support/tree_walk.h"

#include "workspace/tree_ctrl.h"

namespace round_trip
{
/// One node in document order; the depth fixes the nesting. An empty note and
/// no note read back alike, so only a non-empty note counts.
struct Entry
{
    std::size_t depth;
    std::wstring label;
    std::string note;

    bool operator==(const Entry&) const = default;
};

/// The tree below the hidden root, whose label is not stored.
inline std::vector<Entry> Snapshot(const ArveloTreeCtrl& tree)
{
    std::vector<Entry> entries;
    WalkTree(tree, tree.GetRootItem(), [&](const wxTreeItemId& item, std::size_t depth) {
        Entry entry{depth, tree.GetItemText(item).ToStdWstring(), {}};
        if (auto* data = dynamic_cast<ArveloTreeItemData*>(tree.GetItemData(item)))
            entry.note = data->GetNoteUtf8();
        entries.push_back(std::move(entry));
    });
    return entries;
}

inline std::string Describe(const Entry& entry)
{
    return "depth " + std::to_string(entry.depth) + " label \"" +
           Escaped(std::string(wxString(entry.label).utf8_str())) + "\" note \"" +
           Escaped(entry.note) + "\"";
}

/// Empty when both loads gave the same tree, else where they part.
inline std::string FirstDifference(const std::vector<Entry>& first,
                                   const std::vector<Entry>& second)
{
    for (std::size_t i = 0; i < first.size() && i < second.size(); ++i)
        if (!(first[i] == second[i]))
            return "node " + std::to_string(i) + "\n first:  " + Describe(first[i]) +
                   "\n second: " + Describe(second[i]);
    if (first.size() != second.size())
        return "first load " + std::to_string(first.size()) + " nodes, second load " +
               std::to_string(second.size());
    return std::string();
}
} // namespace round_trip
