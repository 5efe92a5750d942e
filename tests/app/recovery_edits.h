#pragma once

// The edits the recovery tests make, in the helper program and in the test
// itself, and a dump of a whole document to compare what comes back.

#include <vector>

#include <wx/app.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

/// The first node with this label, in the order the tree shows them.
inline wxTreeItemId FindNode(ArveloTreeCtrl* tree, const wxString& label)
{
    std::vector<wxTreeItemId> stack{tree->GetRootItem()};
    while (!stack.empty())
    {
        const wxTreeItemId item = stack.back();
        stack.pop_back();
        if (item != tree->GetRootItem() && tree->GetItemText(item) == label)
            return item;
        std::vector<wxTreeItemId> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return {};
}

/// Inserts a node deep in recovery-notes.xml's tree, then types into the
/// note of "second" without moving on, so that the text is only in the editor.
inline void EditLikeAUser(ArveloMainFrame* frame, const wxString& label)
{
    ArveloTreeCtrl* tree = frame->GetTree();
    tree->AddNode(FindNode(tree, "chapter"), label, false);
    frame->GetCore()->SetModified(true);
    tree->SelectItem(FindNode(tree, "second"));
    wxTheApp->Yield(true);
    ArveloTextCtrl* editor = frame->GetEditor();
    // Marked first, as a key press marks it before the text is told.
    editor->MarkDirty();
    editor->SetInsertionPointEnd();
    editor->WriteText("\ntyped by " + label);
}

/// One line per node in the tree's order: depth, label and note ("-" for none).
inline wxString DumpDocument(ArveloTreeCtrl* tree)
{
    wxString dump;
    struct Level
    {
        wxTreeItemId item;
        int depth;
    };
    std::vector<Level> stack{{tree->GetRootItem(), -1}};
    while (!stack.empty())
    {
        const Level level = stack.back();
        stack.pop_back();
        if (level.depth >= 0)
        {
            auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(level.item));
            dump << level.depth << "|" << tree->GetItemText(level.item) << "|"
                 << (data ? data->GetNote() : wxString("-")) << "\n";
        }
        std::vector<Level> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(level.item, cookie); child.IsOk();
             child = tree->GetNextChild(level.item, cookie))
            children.push_back({child, level.depth + 1});
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return dump;
}
