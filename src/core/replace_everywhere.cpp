/*
 * Carries a replacement across the note tree through one list, m_nodes. The constructor fills it
 * from the tree and the editor, Run adds a new note or label to the nodes that change, and Apply
 * writes those back. Only the constructor and Apply touch the controls; Run works on the list,
 * sharing atomics for stopping and progress. How Run ended decides what may follow: Apply acts on
 * a finished run alone, and GetUnsearchedPath names the node that exhausted the pattern's limits.
 */
#include "core/replace_everywhere.h"

#include <memory>
#include <utility>

#include "history/nodes_changed.h"
#include "storage/text_replacement.h"
#include "storage/utf8.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"
#include "workspace/tree_walk.h"

namespace
{
constexpr std::size_t NoParent = static_cast<std::size_t>(-1);

ArveloTreeItemData* NoteData(const ArveloTreeCtrl& tree, const wxTreeItemId& node)
{
    return dynamic_cast<ArveloTreeItemData*>(tree.GetItemData(node));
}
} // namespace

ArveloReplaceEverywhere::ArveloReplaceEverywhere(ArveloTreeCtrl* tree, ArveloTextCtrl* editor,
                                                 TextMatcher matcher, std::string replacement,
                                                 bool labels)
    : m_tree(tree), m_editor(editor), m_matcher(std::move(matcher)),
      m_replacement(std::move(replacement)), m_labels(labels)
{
    const wxTreeItemId root = m_tree->GetRootItem();
    if (!root.IsOk())
        return;
    const wxTreeItemId open = m_tree->GetSelection();
    m_nodes.reserve(m_tree->GetCount());
    // Depth first: a node's parent is on the path to the node before it.
    std::vector<std::size_t> path;
    ArveloTreeWalk walk(*m_tree, root);
    for (wxTreeItemId item = walk.Next(); item.IsOk(); item = walk.Next())
    {
        // With A, its child B and then its child C, the path holds A and B when C comes; B is
        // popped and A becomes the parent. A top-level node empties the path, as the root is not
        // in the list.
        const wxTreeItemId parent = m_tree->GetItemParent(item);
        while (!path.empty() && m_nodes[path.back()].item != parent)
            path.pop_back();
        Node node{item,
                  path.empty() ? NoParent : path.back(),
                  ToUtf8(m_tree->GetItemText(item)),
                  NoteText(),
                  {},
                  {}};
        // The index this node gets when it is appended below.
        path.push_back(m_nodes.size());
        if (item == open)
        {
            const std::string_view typed = m_editor->GetTextView();
            node.note = NoteText(typed);
        }
        else if (const ArveloTreeItemData* data = NoteData(*m_tree, item))
            node.note = data->GetNoteText();
        m_nodes.push_back(std::move(node));
    }
}

void ArveloReplaceEverywhere::Run()
{
    m_count = {};
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
    {
        // Looked at between nodes only, so a stop asked for during a long match takes effect once
        // that node is done.
        if (m_stop)
        {
            m_ending = Ending::Stopped;
            return;
        }
        if (!Work(m_nodes[i]))
        {
            m_unsearched = i;
            m_ending = Ending::LimitReached;
            return;
        }
        m_done = i + 1;
    }
    m_ending = Ending::Finished;
}

bool ArveloReplaceEverywhere::Work(Node& node)
{
    // Most notes hold no match: one scan, and no copy of them.
    const TextMatcher::Found inNote = m_matcher.FindNext(node.note);
    // Reaching the limits is not the same as finding nothing: the node stays undecided, and the
    // whole run ends.
    if (inNote.limitReached)
        return false;
    if (inNote)
    {
        const std::optional<TextReplacement::Replaced> replaced =
            TextReplacement::Of(m_matcher, node.note, m_replacement);
        if (!replaced)
            return false;
        node.newNote = NoteText(replaced->text);
        m_count.matches += replaced->matches;
        ++m_count.notes;
    }
    if (!m_labels)
        return true;
    const std::optional<TextReplacement::Replaced> replaced =
        TextReplacement::Of(m_matcher, node.label, m_replacement);
    if (!replaced)
        return false;
    if (replaced->matches == 0)
        return true;
    // A label left blank could not be clicked: it stays as it was.
    const wxString renamed = wxString::FromUTF8(replaced->text);
    // Its matches stay out of the count too, while a replacement in the same node's note still
    // stands.
    if (!ArveloTreeCtrl::IsVisibleName(renamed))
        return true;
    node.newLabel = renamed;
    m_count.matches += replaced->matches;
    ++m_count.labels;
    return true;
}

wxString ArveloReplaceEverywhere::GetUnsearchedPath() const
{
    std::vector<std::size_t> chain;
    // NoParent is the largest index there is, so it fails the bound and ends the climb after a
    // top-level node.
    for (std::size_t at = m_unsearched; at < m_nodes.size(); at = m_nodes[at].parent)
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (path += path.empty() ? "" : " / ") += m_nodes[*it].label;
    return wxString::FromUTF8(path);
}

void ArveloReplaceEverywhere::Apply(ArveloNodesChanged& record)
{
    if (m_ending != Ending::Finished)
        return;
    // The open note's text goes to its node first, so that Undo gives it back.
    m_tree->CommitNote();
    const wxTreeItemId open = m_tree->GetSelection();
    bool openChanged = false;
    for (const Node& node : m_nodes)
    {
        if (!node.newNote && !node.newLabel)
            continue;
        const ArveloTreeItemData* data = NoteData(*m_tree, node.item);
        // A copy, since the data it comes from is destroyed below when the note is replaced.
        const NoteText oldNote = data ? data->GetNoteText() : NoteText();
        const wxString oldLabel = m_tree->GetItemText(node.item);
        const NoteText& newNote = node.newNote ? *node.newNote : oldNote;
        // Recorded before the tree changes; a part that stays the same is passed as both old and
        // new.
        record.Add(node.item, oldLabel, node.newLabel.value_or(oldLabel), oldNote, newNote);
        if (node.newLabel)
            m_tree->SetItemText(node.item, *node.newLabel);
        if (node.newNote)
        {
            // The toolkit's tree does not free the data it replaces.
            std::unique_ptr<wxTreeItemData> previous(m_tree->GetItemData(node.item));
            m_tree->SetItemData(node.item, ArveloTreeItemData::FromNote(newNote).release());
            openChanged = openChanged || node.item == open;
        }
    }
    // The editor still shows the text from before the replacement.
    if (openChanged)
        m_tree->ReloadNote();
}
