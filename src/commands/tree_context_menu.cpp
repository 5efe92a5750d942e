#include "commands/tree_context_menu.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace
{
#ifdef __WXGTK__
GtkAccelLabel* KeyLabel(const wxMenuItem* item)
{
    GtkWidget* widget = item->GetMenuItem();
    GtkWidget* label = widget ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
    return label && GTK_IS_ACCEL_LABEL(label) ? GTK_ACCEL_LABEL(label) : nullptr;
}
#endif

// The keys the tree takes itself are shown, not in the label: shown here too.
void CopyShownKey(const wxMenuItem* from, wxMenuItem* to)
{
#ifdef __WXGTK__
    guint key = 0;
    GdkModifierType modifiers = GdkModifierType(0);
    GtkAccelLabel* shown = KeyLabel(from);
    GtkAccelLabel* label = KeyLabel(to);
    if (!shown || !label || from->GetItemLabel().Contains('\t'))
        return;
    gtk_accel_label_get_accel(shown, &key, &modifiers);
    if (key != 0)
        gtk_accel_label_set_accel(label, key, modifiers);
#else
    wxUnusedVar(from);
    wxUnusedVar(to);
#endif
}
} // namespace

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
            CopyShownKey(item, menu->Append(item->GetId(), item->GetItemLabel(), item->GetHelp(),
                                            item->GetKind()));
    }
    return menu;
}
