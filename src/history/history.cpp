#include "history/history.h"

#include <algorithm>
#include <utility>

#include "history/nodes_changed.h"
#include "history/typing.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Set while the history itself changes the document: what it does then is
// no new change, nor a reason to fold the typing it is walking through.
class BusyScope
{
public:
    explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    // Runs also when an edit throws, so a failed undo does not leave the history ignoring later
    // changes.
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_busy;
};
} // namespace

ArveloHistory::ArveloHistory(ArveloTreeCtrl* tree, ArveloTextCtrl* editor)
    : m_tree(tree), m_editor(editor)
{
}

ArveloHistory::~ArveloHistory() = default;

void ArveloHistory::Record(std::unique_ptr<ArveloEdit> edit)
{
    if (m_busy || !edit)
        return;
    // Typing still held by the editor becomes a change of its own, made
    // before this one: Undo then takes back the change its item names first.
    // The node typed into is still where it was (a change that moves it
    // commits the typing before the move).
    if (!edit->IsTyping())
        CommitTyping();
    m_edits.resize(m_done);
    if (m_savedAt != Nowhere && m_savedAt > m_done)
        m_savedAt = Nowhere;
    m_edits.push_back(std::move(edit));
    ++m_done;
}

std::unique_ptr<ArveloEdit> ArveloHistory::NewTyping() const
{
    return std::make_unique<ArveloTyping>(m_tree, m_editor);
}

wxString ArveloHistory::GetUndoName() const
{
    return CanUndo() ? m_edits[m_done - 1]->GetName() : wxString();
}

wxString ArveloHistory::GetRedoName() const
{
    return CanRedo() ? m_edits[m_done]->GetName() : wxString();
}

const ArveloEdit* ArveloHistory::Undo()
{
    if (!CanUndo())
        return nullptr;
    // Any change but typing may show another text or move the node whose
    // typing the editor holds.
    if (!m_edits[m_done - 1]->IsTyping())
        CommitTyping();
    // Read only now: CommitTyping may have rebuilt m_edits and changed m_done.
    ArveloEdit* edit = m_edits[m_done - 1].get();
    {
        BusyScope busy(m_busy);
        edit->Undo();
    }
    // An edit that throws skips this and stays counted as made.
    --m_done;
    return edit;
}

const ArveloEdit* ArveloHistory::Redo()
{
    if (!CanRedo())
        return nullptr;
    if (!m_edits[m_done]->IsTyping())
        CommitTyping();
    ArveloEdit* edit = m_edits[m_done].get();
    {
        BusyScope busy(m_busy);
        edit->Do();
    }
    ++m_done;
    return edit;
}

void ArveloHistory::MarkSaved()
{
    m_savedAt = m_done;
}

void ArveloHistory::Clear()
{
    m_edits.clear();
    m_done = 0;
    m_savedAt = 0;
}

bool ArveloHistory::HasTyping() const
{
    for (const auto& edit : m_edits)
        if (edit->IsTyping())
            return true;
    return false;
}

void ArveloHistory::CommitTyping()
{
    if (m_busy || !HasTyping())
        return;
    const wxTreeItemId node = m_tree->GetSelection();
    // Without a node there is nothing to give the text to. DropTyping has to run before m_busy is
    // set, as it returns at once while busy.
    if (!m_tree->IsNode(node))
    {
        DropTyping();
        return;
    }
    BusyScope busy(m_busy);
    const Typing typing = FindTyping();
    const NoteText before = m_editor->GetShownNote();
    const NoteText now(m_editor->GetUtf8());
    NoteText after;
    if (typing.undone > 0)
    {
        // Steps the editor forward to read the text with the undone typing in it, then back by as
        // many steps to where it was.
        for (std::size_t n = 0; n < typing.undone; ++n)
            m_editor->Redo();
        after = NoteText(m_editor->GetUtf8());
        for (std::size_t n = 0; n < typing.undone; ++n)
            m_editor->Undo();
    }
    const wxString label = m_tree->GetItemText(node);
    const auto noteEdit = [&](const NoteText& from, const NoteText& to) {
        auto edit = std::make_unique<ArveloNodesChanged>(m_tree, "Typing");
        edit->Add(node, label, label, from, to);
        return edit;
    };

    // The typing made goes last among the changes made, the typing undone
    // first among those to redo: both then find the node where it is now.
    std::vector<std::unique_ptr<ArveloEdit>> kept;
    // Runs one past the last edit, so that the typing is placed even when m_done equals the size.
    for (std::size_t i = 0; i <= m_edits.size(); ++i)
    {
        if (i == m_done && typing.done > 0)
            kept.push_back(noteEdit(before, now));
        if (i == m_done && typing.undone > 0)
            kept.push_back(noteEdit(now, after));
        if (i < m_edits.size() && !m_edits[i]->IsTyping())
            kept.push_back(std::move(m_edits[i]));
    }
    // With two typing steps made, one undone and another edit after them, m_done goes from 2 to 1
    // and dropped is 1, so a save point at 4 becomes 3.
    const std::size_t done = m_done - typing.done + (typing.done > 0 ? 1 : 0);
    const std::size_t dropped =
        (typing.done > 0 ? typing.done - 1 : 0) + (typing.undone > 0 ? typing.undone - 1 : 0);
    // The saved document stays in reach only outside the typing folded together.
    if (m_savedAt == m_done)
        m_savedAt = done;
    else if (m_savedAt < m_done)
        m_savedAt = typing.done == 0 || m_savedAt <= typing.firstDone ? m_savedAt : Nowhere;
    else if (m_savedAt != Nowhere)
        m_savedAt =
            typing.undone == 0 || m_savedAt >= typing.lastUndone ? m_savedAt - dropped : Nowhere;
    m_edits = std::move(kept);
    m_done = done;

    // The node takes the text for good; the editor starts from it.
    std::unique_ptr<wxTreeItemData> previous(m_tree->GetItemData(node));
    m_tree->SetItemData(node, ArveloTreeItemData::FromNote(now).release());
    m_editor->Rebase(now);
}

void ArveloHistory::DropTyping()
{
    if (m_busy || !HasTyping())
        return;
    const Typing typing = FindTyping();
    std::vector<std::unique_ptr<ArveloEdit>> kept;
    for (auto& edit : m_edits)
        if (!edit->IsTyping())
            kept.push_back(std::move(edit));
    // Undone typing lies past m_done, so only the typing made is taken off.
    const std::size_t done = m_done - typing.done;
    if (m_savedAt == m_done)
        m_savedAt = done;
    else if (m_savedAt != Nowhere && m_savedAt > typing.first)
        m_savedAt = Nowhere;
    m_edits = std::move(kept);
    m_done = done;
}

ArveloHistory::Typing ArveloHistory::FindTyping() const
{
    Typing typing;
    for (std::size_t i = 0; i < m_edits.size(); ++i)
    {
        if (!m_edits[i]->IsTyping())
            continue;
        // Nowhere is the largest size_t, so the first index found replaces it.
        typing.first = std::min(typing.first, i);
        if (i < m_done)
        {
            typing.firstDone = std::min(typing.firstDone, i);
            ++typing.done;
        }
        else
        {
            // A save point counts edits, so one equal to this has all the undone typing made
            // again.
            typing.lastUndone = i + 1;
            ++typing.undone;
        }
    }
    return typing;
}
