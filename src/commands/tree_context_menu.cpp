#include "commands/tree_context_menu.h"

std::unique_ptr<wxMenu> NewTreeContextMenu(const wxMenu& treeMenu)
{
    // Copied from the menu bar's, as it stands: a label changed there
    // changes here too.
    auto menu = std::make_unique<wxMenu>();
    for (const wxMenuItem* item : treeMenu.GetMenuItems())
    {
        if (item->IsSeparator())
            menu->AppendSeparator();
        else
            menu->Append(item->GetId(), item->GetItemLabel(), item->GetHelp(), item->GetKind());
    }
    return menu;
}
