/*
 * Keeps a tree as a flat list of depths and label numbers, with labels and notes in lists of their
 * own. An entry's position is its node's number, which ties a note to it. Walks first put the
 * notes in node order, then go through entries and notes side by side. That sorting happens even
 * in const calls, so walks must not overlap on several threads while notes are unsorted.
 */
#include "storage/notes_document.h"

#include <algorithm>
#include <new>

#include "storage/utf8.h"

bool NotesDocument::Add(Node node)
{
    if (!Fits(node.depth))
        return false;
    AddEntry(node.depth, LabelIndex(std::move(node.label)), std::move(node.note));
    return true;
}

bool NotesDocument::AddUtf8(std::size_t depth, std::string label, std::optional<NoteText> note)
{
    if (!Fits(depth))
        return false;
    // The top bit marks which list a label is in, so positions must stay below it. The third label
    // here is stored as 0x80000002.
    if (m_utf8Labels.size() >= Utf8Label)
        throw std::bad_alloc();
    m_utf8Labels.push_back(std::move(label));
    AddEntry(depth, Utf8Label | static_cast<std::uint32_t>(m_utf8Labels.size() - 1),
             std::move(note));
    return true;
}

bool NotesDocument::Fits(std::size_t depth) const
{
    // After a node at depth 2, depths 0 to 3 fit and 4 does not; the first node must be at 0.
    // Depth thus never exceeds the number of entries and fits their 32 bits.
    const std::size_t deepest = m_entries.empty() ? 0 : m_entries.back().depth + 1;
    return depth <= deepest;
}

void NotesDocument::AddEntry(std::size_t depth, std::uint32_t label, std::optional<NoteText>&& note)
{
    if (m_entries.size() >= UINT32_MAX)
        throw std::bad_alloc();
    const auto index = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back({static_cast<std::uint32_t>(depth), label});
    if (note)
        SetNote(index, std::move(*note));
}

// Looks in one of 64 slots for a label met lately. For "ab" the hash is 97 * 31 + 98 = 3105, slot
// 33. Labels sharing a slot push each other out, which only means that a text may be stored again.
std::uint32_t NotesDocument::LabelIndex(wxString&& label)
{
    std::uint32_t hash = 0;
    for (wxUniChar c : label)
        hash = hash * 31 + static_cast<std::uint32_t>(c.GetValue());
    std::uint32_t& recent = m_recent[hash % m_recent.size()];
    // An unused slot holds 0, which may be another label's number or none yet, so both the range
    // and the text are checked.
    if (recent < m_labels.size() && m_labels[recent] == label)
        return recent;
    if (m_labels.size() >= Utf8Label)
        throw std::bad_alloc();
    m_labels.push_back(std::move(label));
    recent = static_cast<std::uint32_t>(m_labels.size() - 1);
    return recent;
}

wxString NotesDocument::Label(std::size_t index) const
{
    return LabelOf(m_entries[index]);
}

wxString NotesDocument::LabelOf(const Entry& entry) const
{
    if ((entry.label & Utf8Label) == 0)
        return m_labels[entry.label];
    const std::string& utf8 = m_utf8Labels[entry.label & ~Utf8Label];
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

// Each node must get one note at most: ForEachEntry would stop at a second one and find no note
// for any later node.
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

template <typename Visit> void NotesDocument::ForEachEntry(const Visit& visit) const
{
    SortNotes();
    auto note = m_notes.begin();
    for (std::size_t index = 0; index < m_entries.size(); ++index)
    {
        // With notes on nodes 1 and 4, the iterator waits at 4 while nodes 2 and 3 pass without
        // one.
        const bool hasNote = note != m_notes.end() && note->first == index;
        visit(m_entries[index], hasNote ? &note->second : nullptr);
        if (hasNote)
            ++note;
    }
}

void NotesDocument::ForEach(const std::function<void(std::size_t depth, const wxString& label,
                                                     const NoteText* note)>& visit) const
{
    wxString converted;
    ForEachEntry([&](const Entry& entry, const NoteText* note) {
        if ((entry.label & Utf8Label) == 0)
            return visit(entry.depth, m_labels[entry.label], note);
        // The next converted label overwrites this one, so visit must copy a label it wants to
        // keep.
        converted = LabelOf(entry);
        visit(entry.depth, converted, note);
    });
}

void NotesDocument::ForEachUtf8(
    const std::function<void(std::size_t depth, const std::string& label, const NoteText* note)>&
        visit) const
{
    std::string converted;
    ForEachEntry([&](const Entry& entry, const NoteText* note) {
        if ((entry.label & Utf8Label) != 0)
            return visit(entry.depth, m_utf8Labels[entry.label & ~Utf8Label], note);
        ToUtf8(m_labels[entry.label], converted);
        visit(entry.depth, converted, note);
    });
}

void NotesDocument::TakeEach(const std::function<void(Node&& node)>& take)
{
    SortNotes();
    // Notes keep their original node numbers, so index counts on while the front is removed. The
    // loop runs until no entry is left, so take must not add nodes here.
    for (std::uint32_t index = 0; !m_entries.empty(); ++index)
    {
        const Entry entry = m_entries.front();
        m_entries.pop_front();
        Node node{entry.depth, LabelOf(entry), std::nullopt};
        if (!m_notes.empty() && m_notes.front().first == index)
        {
            node.note = std::move(m_notes.front().second);
            m_notes.pop_front();
        }
        take(std::move(node));
    }
    // Labels go only now, as later entries may have shared one.
    m_labels.clear();
    m_utf8Labels.clear();
    m_notes.clear();
    m_recent.fill(0);
}

std::vector<NotesDocument::Node> NotesDocument::Nodes() const
{
    std::vector<Node> nodes;
    nodes.reserve(Size());
    ForEach([&](std::size_t depth, const wxString& label, const NoteText* note) {
        // A null pointer becomes nullopt, which keeps a node without a note apart from one whose
        // note is empty.
        nodes.push_back({depth, label, note ? std::optional<NoteText>(*note) : std::nullopt});
    });
    return nodes;
}
