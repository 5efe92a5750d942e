#pragma once

// Shared by the notes-file fuzzer and the test that replays the inputs it
// found: how an input turns into a file, and how two loads are compared.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "support/gzip.h"

#include "workspace/tree_ctrl.h"

namespace round_trip
{
/// An input's first byte steers, the rest is the file: bit 0 gzips the file,
/// the byte divided by two, modulo three, is the file type of the save.
struct Input
{
    std::string file;
    int fileType;
};

inline Input Decode(const std::uint8_t* data, std::size_t size)
{
    const unsigned steer = size > 0 ? data[0] : 0;
    Input input;
    if (size > 0)
        input.file.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (steer & 1)
        input.file = Gzip(input.file);
    input.fileType = static_cast<int>((steer >> 1) % 3);
    return input;
}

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
    struct Level
    {
        wxTreeItemId parent;
        wxTreeItemIdValue cookie;
        wxTreeItemId next;
    };
    std::vector<Level> levels(1);
    levels.back().parent = tree.GetRootItem();
    if (!levels.back().parent.IsOk())
        return entries;
    levels.back().next = tree.GetFirstChild(levels.back().parent, levels.back().cookie);
    while (!levels.empty())
    {
        Level& level = levels.back();
        const wxTreeItemId item = level.next;
        if (!item.IsOk())
        {
            levels.pop_back();
            continue;
        }
        level.next = tree.GetNextChild(level.parent, level.cookie);
        Entry entry{levels.size(), tree.GetItemText(item).ToStdWstring(), {}};
        if (auto* data = dynamic_cast<ArveloTreeItemData*>(tree.GetItemData(item)))
            entry.note = data->GetNoteUtf8();
        entries.push_back(std::move(entry));
        Level child;
        child.parent = item;
        child.next = tree.GetFirstChild(item, child.cookie);
        levels.push_back(child);
    }
    return entries;
}

inline std::string Escaped(const std::string& text)
{
    constexpr std::size_t Shown = 300;
    std::string out;
    for (unsigned char c : text.substr(0, Shown))
    {
        if (c >= 0x20 && c < 0x7f)
        {
            out += static_cast<char>(c);
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return text.size() > Shown ? out + "..." : out;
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
