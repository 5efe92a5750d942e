#pragma once

#include <vector>

#include "storage/note_text.h"
#include "history/edit.h"
#include "history/place.h"

/// The labels and notes of one or more nodes changed at once (rename,
/// replace all, a note edited). Undo gives them their old ones back, Do the
/// new ones; the notes are shared with the tree, never copied.
class ArveloNodesChanged : public ArveloEdit
{
public:
    ArveloNodesChanged(ArveloTreeCtrl* tree, const wxString& name);

    /// One node's change, told while item is in its place; the label or the
    /// note may be the same on both sides. Call tree->CommitNote() before
    /// reading the old notes: the editor may hold a newer text than its node.
    void Add(const wxTreeItemId& item, const wxString& oldLabel, const wxString& newLabel,
             const NoteText& oldNote, const NoteText& newNote);
    bool Empty() const { return m_nodes.empty(); }

    bool Do() override;
    bool Undo() override;

private:
    struct Node
    {
        ArveloPlace place;
        wxString labels[2];
        NoteText notes[2];
        bool noteChanged;
    };

    void Give(int side);

    std::vector<Node> m_nodes;
};
