#pragma once

// Walking the note tree and showing text in failure messages, for tests and
// the fuzzer: no test framework.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/treectrl.h>

/// Calls visit(item, depth) for every node below parent in document order,
/// depth 1 for parent's children. Iterative: a test tree may be thousands deep.
template <typename Visit>
void WalkTree(const wxTreeCtrl& tree, const wxTreeItemId& parent, Visit visit)
{
    struct Level
    {
        wxTreeItemId parent;
        wxTreeItemIdValue cookie;
        wxTreeItemId next;
    };
    if (!parent.IsOk())
        return;
    std::vector<Level> levels(1);
    levels.back().parent = parent;
    levels.back().next = tree.GetFirstChild(parent, levels.back().cookie);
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
        visit(item, levels.size());
        Level child;
        child.parent = item;
        child.next = tree.GetFirstChild(item, child.cookie);
        levels.push_back(child);
    }
}

/// The first `shown` bytes of text, anything but printable ASCII as \xNN.
inline std::string Escaped(const std::string& text, std::size_t shown = 300)
{
    std::string out;
    for (unsigned char c : text.substr(0, shown))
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
    return text.size() > shown ? out + "..." : out;
}
