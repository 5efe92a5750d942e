#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/treebase.h>

#include "history/place.h"
#include "storage/note_text.h"

class ArveloTreeCtrl;

/// Nodes held outside the tree: one or more siblings with everything below
/// them, their labels, open state and notes, in the order the tree shows
/// them. The notes are shared with the tree, never copied, and the record
/// is flat, so that neither taking nor dropping it recurses.
class ArveloBranch
{
public:
    /// A copy of count siblings from first on; the editor's text is made
    /// the selected node's note first. The tree is left as it is.
    static ArveloBranch Take(ArveloTreeCtrl& tree, const wxTreeItemId& first,
                             std::size_t count = 1);
    /// Builds the nodes as children index, index + 1, ... of parent and
    /// returns the first.
    wxTreeItemId Insert(ArveloTreeCtrl& tree, const wxTreeItemId& parent, std::size_t index) const;
    /// Takes count siblings from the node at place out of the tree, noting
    /// what was selected.
    static ArveloBranch Remove(ArveloTreeCtrl& tree, const ArveloPlace& place,
                               std::size_t count = 1);
    /// Puts the nodes back at place. Returns the node to select: the one
    /// selected when they were taken out if it was none of them, else the
    /// first of them; an invalid id when nothing was selected. A node shown
    /// gets a note record when left or saved, so the history shows only
    /// nodes the change itself had shown.
    wxTreeItemId Restore(ArveloTreeCtrl& tree, const ArveloPlace& place) const;
    /// How many top-level nodes it holds.
    std::size_t Count() const { return m_count; }
    std::size_t NodeCount() const { return m_nodes.size(); }
    bool Empty() const { return m_nodes.empty(); }

private:
    struct Node
    {
        std::uint32_t depth; // below the top-level nodes; the top bits: Open, HasNote
        std::uint32_t labelEnd;
        NoteText note;
    };
    static constexpr std::uint32_t Open = 0x80000000u;
    // A node may have no note record at all, which is not an empty note.
    static constexpr std::uint32_t HasNote = 0x40000000u;
    static constexpr std::uint32_t Depth = ~(Open | HasNote);

    void Add(const ArveloTreeCtrl& tree, const wxTreeItemId& item, std::uint32_t depth);

    std::vector<Node> m_nodes;
    // The labels as UTF-8, one after another.
    std::string m_labels;
    std::size_t m_count = 0;
    // What was selected when the nodes were taken out: one of them, another
    // node (at m_selectedPlace, counted without them), or nothing.
    enum class Selected
    {
        Inside,
        Outside,
        Nothing
    };
    Selected m_selected = Selected::Inside;
    ArveloPlace m_selectedPlace;
};
