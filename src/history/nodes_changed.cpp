#include "history/nodes_changed.h"

#include <memory>

#include "workspace/tree_ctrl.h"

namespace
{
constexpr int Old = 0;
constexpr int New = 1;
} // namespace

ArveloNodesChanged::ArveloNodesChanged(ArveloTreeCtrl* tree, const wxString& name)
    : ArveloEdit(tree, name)
{
}

void ArveloNodesChanged::Add(const wxTreeItemId& item, const wxString& oldLabel,
                             const wxString& newLabel, const NoteText& oldNote,
                             const NoteText& newNote)
{
    // Compared once here: notes may be megabytes.
    const bool noteChanged =
        oldNote.IsLatin1() != newNote.IsLatin1() || oldNote.Bytes() != newNote.Bytes();
    m_nodes.push_back(
        {ArveloPlace::Of(*Tree(), item), {oldLabel, newLabel}, {oldNote, newNote}, noteChanged});
}

bool ArveloNodesChanged::Do()
{
    Give(New);
    return true;
}

bool ArveloNodesChanged::Undo()
{
    Give(Old);
    return true;
}

void ArveloNodesChanged::Give(int side)
{
    ArveloTreeCtrl& tree = *Tree();
    // The editor's text goes into its node first, or it would come back
    // over the note given here at the next selection.
    tree.CommitNote();
    wxTreeItemId first;
    for (const Node& node : m_nodes)
    {
        const wxTreeItemId item = node.place.Item(tree);
        if (!item.IsOk())
            continue;
        if (!first.IsOk())
            first = item;
        if (node.labels[Old] != node.labels[New])
            tree.SetItemText(item, node.labels[side]);
        if (!node.noteChanged)
            continue;
        // The toolkit's tree does not free the data it replaces.
        std::unique_ptr<wxTreeItemData> previous(tree.GetItemData(item));
        tree.SetItemData(item, ArveloTreeItemData::FromNote(node.notes[side]).release());
        if (item == tree.GetSelection())
            tree.ReloadNote();
    }
    SelectAndShow(first);
}
