/*
 * Keeps a stack of levels, each holding the sibling due next, so that Next resumes the walk where
 * it stopped.
 */
#include "workspace/tree_walk.h"

ArveloTreeWalk::ArveloTreeWalk(const wxTreeCtrl& tree, const wxTreeItemId& top) : m_tree(tree)
{
    if (top.IsOk())
        Enter(top);
}

void ArveloTreeWalk::Enter(const wxTreeItemId& parent)
{
    Level level;
    level.parent = parent;
    level.next = m_tree.GetFirstChild(parent, level.cookie);
    m_levels.push_back(level);
}

wxTreeItemId ArveloTreeWalk::Next()
{
    while (!m_levels.empty())
    {
        // The level of the node given last is left only when its children are.
        Level& level = m_levels.back();
        const wxTreeItemId item = level.next;
        if (!item.IsOk())
        {
            m_levels.pop_back();
            continue;
        }
        // Must come before Enter, whose push_back may move the levels and leave this reference
        // dangling.
        level.next = m_tree.GetNextChild(level.parent, level.cookie);
        // Entered even when item is childless: Depth subtracts this level and top's.
        Enter(item);
        return item;
    }
    return wxTreeItemId();
}
