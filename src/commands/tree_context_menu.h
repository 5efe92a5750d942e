#pragma once

#include <memory>

#include <wx/menu.h>

/// The menu a right-click on a node opens: the Tree menu's items, with the
/// same labels and ids, so that the same handlers act and the same
/// update-UI handlers disable what cannot act.
std::unique_ptr<wxMenu> NewTreeContextMenu(const wxMenu& treeMenu);
