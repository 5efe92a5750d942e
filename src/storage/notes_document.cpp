/*
 * Keeps the tree as a flat list of depths and label indexes, with the notes in a second list keyed
 * by node number. Labels pass through a small hash cache, so that repeats can share one index.
 * Notes may arrive out of order; both walks sort them first, then move through entries and notes
 * side by side in one pass.
 */
#include "storage/notes_document.h"

#include <algorithm>
#include <new>

bool NotesDocument::Add(Node node)
{
    const std::size_t deepest = m_entries.empty() ? 0 : m_entries.back().depth + 1;
    // After a node at depth 2, depths 0 to 3 pass and 4 is refused; the first node must have depth
    // 0.
    if (node.depth > deepest)
        return false;
    if (m_entries.size() >= UINT32_MAX)
        throw std::bad_alloc();
    const auto index = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back({static_cast<std::uint32_t>(node.depth), LabelIndex(node.label)});
    if (node.note)
        SetNote(index, std::move(*node.note));
    return true;
}

std::uint32_t NotesDocument::LabelIndex(const wxString& label)
{
    std::uint32_t hash = 0;
    for (wxUniChar c : label)
        hash = hash * 31 + static_cast<std::uint32_t>(c.GetValue());
    // "ab" hashes to 97 * 31 + 98 = 3105, slot 33. A label whose slot another has since taken is
    // stored again.
    std::uint32_t& recent = m_recent[hash % m_recent.size()];
    // Slots start at 0, so the size check must come first while no label exists.
    if (recent < m_labels.size() && m_labels[recent] == label)
        return recent;
    m_labels.push_back(label);
    recent = static_cast<std::uint32_t>(m_labels.size() - 1);
    return recent;
}

void NotesDocument::SetNote(std::size_t index, NoteText note)
{
    // A note comes after its node's children only in files from elsewhere.
    if (!m_notes.empty() && m_notes.back().first > index)
        m_notesSorted = false;
    m_notes.emplace_back(static_cast<std::uint32_t>(index), std::move(note));
}

void NotesDocument::SortNotes() const
{
    if (m_notesSorted)
        return;
    std::stable_sort(m_notes.begin(), m_notes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_notesSorted = true;
}

void NotesDocument::ForEach(const std::function<void(std::size_t depth, const wxString& label,
                                                     const NoteText* note)>& visit) const
{
    SortNotes();
    auto note = m_notes.begin();
    for (std::size_t index = 0; index < m_entries.size(); ++index)
    {
        const bool hasNote = note != m_notes.end() && note->first == index;
        visit(m_entries[index].depth, m_labels[m_entries[index].label],
              hasNote ? &note->second : nullptr);
        if (hasNote)
            ++note;
    }
}

void NotesDocument::TakeEach(const std::function<void(Node&& node)>& take)
{
    SortNotes();
    // Entries leave from the front, so index alone still tells the node number the notes are keyed
    // by.
    for (std::uint32_t index = 0; !m_entries.empty(); ++index)
    {
        const Entry entry = m_entries.front();
        m_entries.pop_front();
        Node node{entry.depth, m_labels[entry.label], std::nullopt};
        if (!m_notes.empty() && m_notes.front().first == index)
        {
            node.note = std::move(m_notes.front().second);
            m_notes.pop_front();
        }
        take(std::move(node));
    }
    // Not sooner: any later entry may point to an early label.
    m_labels.clear();
    m_notes.clear();
    m_recent.fill(0);
}

std::vector<NotesDocument::Node> NotesDocument::Nodes() const
{
    std::vector<Node> nodes;
    nodes.reserve(Size());
    ForEach([&](std::size_t depth, const wxString& label, const NoteText* note) {
        nodes.push_back({depth, label, note ? std::optional<NoteText>(*note) : std::nullopt});
    });
    return nodes;
}
