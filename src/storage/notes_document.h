#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "storage/note_text.h"

/// The tree of labels and notes that a notes file holds, belonging to no
/// window: its nodes in pre-order, each after its parent. A flat list walks
/// a file nested however deep without recursion, and a writer or exporter
/// streams it from front to back. A node costs eight bytes and its note: a
/// label that repeats, as the element names of files from elsewhere do, is
/// kept once, and a file of millions of empty nodes stays small. A label
/// read from text stays the UTF-8 it was read as.
class NotesDocument
{
public:
    struct Node
    {
        /// 0 for a top-level node.
        std::size_t depth = 0;
        wxString label;
        /// Shared, never copied. A node without one has never held a note;
        /// an empty one is written back as an empty element, not a closed one.
        std::optional<NoteText> note;
    };

    /// False, and nothing added, when the depth does not make a tree (deeper
    /// than a child of the node before).
    bool Add(Node node);
    /// The same with a label already valid UTF-8, kept so: a label read from
    /// text costs its bytes, not the four a character of a wxString takes.
    bool AddUtf8(std::size_t depth, std::string label, std::optional<NoteText> note);
    /// Gives node number index its note, in any order; a node has one at most.
    void SetNote(std::size_t index, NoteText note);

    std::size_t Size() const { return m_entries.size(); }
    /// The label of node number index, which must be there.
    wxString Label(std::size_t index) const;
    std::size_t Depth(std::size_t index) const { return m_entries[index].depth; }
    bool Empty() const { return m_entries.empty(); }

    /// Calls visit with each node in order; note is null for a node without one.
    void ForEach(const std::function<void(std::size_t depth, const wxString& label,
                                          const NoteText* note)>& visit) const;
    /// The same with each label as UTF-8, for a writer: a label kept so is
    /// handed over as it is, without a copy.
    void ForEachUtf8(const std::function<void(std::size_t depth, const std::string& label,
                                              const NoteText* note)>& visit) const;
    /// Every node, its note shared: a list made anew on each call, for
    /// whoever walks the document back and forth, as the exporters do.
    std::vector<Node> Nodes() const;
    /// Hands each node over in order, letting go of its note at once; the
    /// document is empty afterwards.
    void TakeEach(const std::function<void(Node&& node)>& take);

private:
    std::uint32_t LabelIndex(wxString&& label);
    /// False when depth does not make a tree, and so when a node is refused.
    bool Fits(std::size_t depth) const;
    void AddEntry(std::size_t depth, std::uint32_t label, std::optional<NoteText>&& note);
    void SortNotes() const;
    /// Calls visit with each entry in order and its note, or null.
    template <typename Visit> void ForEachEntry(const Visit& visit) const;

    /// An entry's label with this bit set is one of m_utf8Labels.
    static constexpr std::uint32_t Utf8Label = UINT32_C(1) << 31;

    struct Entry
    {
        std::uint32_t depth;
        std::uint32_t label;
    };
    wxString LabelOf(const Entry& entry) const;

    std::deque<Entry> m_entries;
    std::deque<wxString> m_labels;
    std::deque<std::string> m_utf8Labels;
    /// Labels given lately, by a hash of their text.
    std::array<std::uint32_t, 64> m_recent{};
    /// By ascending node, once sorted.
    mutable std::deque<std::pair<std::uint32_t, NoteText>> m_notes;
    mutable bool m_notesSorted = true;
};
