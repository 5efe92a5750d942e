#pragma once

// A whole tree as one line, so one comparison checks it all and a failure
// shows it all: "label, label=\"note\" {child, child}".

#include <string>

#include "support/visible_text.h"
#include "workspace/tree_ctrl.h"

enum class Notes
{
    Shown,
    LeftOut
};

/// The children of parent, each with ="note" when it has a note record (and
/// notes are shown) and its own children in braces; "<no root>" for no item.
inline std::string Outline(const ArveloTreeCtrl& tree, const wxTreeItemId& parent,
                           Notes notes = Notes::Shown)
{
    if (!parent.IsOk())
        return "<no root>";
    std::string text;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie))
    {
        if (!text.empty())
            text += ", ";
        text += Visible(tree.GetItemText(child));
        if (notes == Notes::Shown && tree.GetItemData(child))
        {
            auto* data = dynamic_cast<ArveloTreeItemData*>(tree.GetItemData(child));
            text += "=\"" + (data ? Visible(data->GetNote()) : std::string()) + "\"";
        }
        if (tree.GetChildrenCount(child, false) > 0)
            text += " {" + Outline(tree, child, notes) + "}";
    }
    return text;
}
