/*
 * Steps through matches in a tree of notes and replaces them in the open one. No search position
 * is kept here: the tree's selected node and the editor's selection are the position, so each find
 * starts from them and a successful one moves them. FindAgain tries the open note through the
 * editor first, then tests other nodes on their stored text and opens only the one that matches,
 * before selecting inside it. Replacing touches the open note alone, through the editor's target
 * range, and ends with an empty selection.
 */
#include "core/document_search.h"

#include <algorithm>

#include "storage/note_text.h"
#include "storage/text_replacement.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"
#include "workspace/tree_walk.h"

namespace
{
using Match = TextMatcher::Match;
using Direction = ArveloDocumentSearch::Direction;

ArveloTreeItemData* NoteData(const ArveloTreeCtrl& tree, const wxTreeItemId& node)
{
    // Null both when the node carries no data and when its data is of another type, so callers
    // must test the result.
    return dynamic_cast<ArveloTreeItemData*>(tree.GetItemData(node));
}
} // namespace

ArveloDocumentSearch::ArveloDocumentSearch(ArveloTreeCtrl* tree, ArveloTextCtrl* editor)
    : m_tree(tree), m_editor(editor)
{
}

std::string_view ArveloDocumentSearch::EditorText() const
{
    // Read where it lies: no copy of a long note.
    return m_editor->GetTextView();
}

std::vector<Match> ArveloDocumentSearch::EditorMatches(const TextMatcher& matcher) const
{
    std::vector<Match> matches;
    // Past the pattern's limits, the matches before them are still worth marking.
    static_cast<void>(matcher.ForEach(EditorText(), [&matches](const Match& match) {
        matches.push_back(match);
        return true;
    }));
    return matches;
}

std::vector<wxTreeItemId> ArveloDocumentSearch::NodesInOrder() const
{
    std::vector<wxTreeItemId> nodes;
    const wxTreeItemId root = m_tree->GetRootItem();
    if (!root.IsOk())
        return nodes;
    nodes.reserve(m_tree->GetCount());
    ArveloTreeWalk walk(*m_tree, root);
    for (wxTreeItemId item = walk.Next(); item.IsOk(); item = walk.Next())
        nodes.push_back(item);
    return nodes;
}

// Searching from the selection's start, not its end, lets a match that is already selected be
// found again in place instead of being skipped.
ArveloDocumentSearch::Outcome ArveloDocumentSearch::FindFromSelection(const TextMatcher& matcher)
{
    const std::string_view text = EditorText();
    const auto from = static_cast<std::size_t>(m_editor->GetSelectionStart());
    Outcome outcome;
    TextMatcher::Found match = matcher.FindNext(text, from);
    // A search from 0 has already covered the whole note, so only a later start is worth a second
    // pass. A pattern that hit its limits is not retried.
    if (!match && !match.limitReached && from > 0)
    {
        match = matcher.FindNext(text, 0);
        outcome.wrapped = match.has_value();
    }
    if (match)
        SelectMatch(*match);
    outcome.found = match.has_value();
    if (match.limitReached)
    {
        outcome.unsearched = 1;
        outcome.firstUnsearched = m_tree->GetSelection();
    }
    return outcome;
}

ArveloDocumentSearch::Outcome ArveloDocumentSearch::FindAgain(const TextMatcher& matcher,
                                                              Direction direction)
{
    const bool forward = direction == Direction::Forward;
    const wxTreeItemId current = m_tree->GetSelection();
    const bool open = m_tree->IsNode(current);
    Outcome outcome;
    if (open)
    {
        // Going forward starts at the selection's end and going back at its start, so the selected
        // match itself is not returned again. The part of the note on the other side of the
        // selection is left until every other node has been tried.
        const std::string_view text = EditorText();
        const TextMatcher::Found match =
            forward ? matcher.FindNext(text, static_cast<std::size_t>(m_editor->GetSelectionEnd()))
                    : matcher.FindPrevious(text,
                                           static_cast<std::size_t>(m_editor->GetSelectionStart()));
        if (match)
        {
            SelectMatch(*match);
            outcome.found = true;
            return outcome;
        }
        if (match.limitReached)
        {
            outcome.unsearched = 1;
            outcome.firstUnsearched = current;
        }
    }

    const std::vector<wxTreeItemId> nodes = NodesInOrder();
    const std::size_t count = nodes.size();
    if (!open)
    {
        // From the document's first node (last going back); nothing to wrap.
        for (std::size_t step = 0; step < count; ++step)
        {
            const wxTreeItemId& node = nodes[forward ? step : count - 1 - step];
            if (NodeHasMatch(node, matcher, outcome))
            {
                // The node must be opened before SelectInEditor runs, because that searches
                // whatever text the editor holds. Its answer, not the test on the stored note,
                // decides found.
                ShowNode(node);
                outcome.found = SelectInEditor(matcher, direction);
                return outcome;
            }
        }
        return outcome;
    }
    const std::size_t here =
        static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), current) - nodes.begin());
    for (std::size_t step = 1; step < count; ++step)
    {
        // Steps 1 to count - 1 visit every other node once, and adding count keeps the unsigned
        // difference from going below zero. With 5 nodes and here = 3, forward step 2 gives 5 % 5
        // = 0 and has wrapped, as 3 + 2 >= 5. Going back from here = 1, step 2 gives 4 % 5 = 4 and
        // has wrapped, as 2 > 1.
        const std::size_t at = forward ? (here + step) % count : (here + count - step) % count;
        if (!NodeHasMatch(nodes[at], matcher, outcome))
            continue;
        ShowNode(nodes[at]);
        outcome.found = SelectInEditor(matcher, direction);
        outcome.wrapped = forward ? here + step >= count : step > here;
        return outcome;
    }
    // Round the whole document and back into the open note, from its other end.
    if (open && outcome.unsearched > 0 && outcome.firstUnsearched == current)
        return outcome;
    // No other node was opened on the way here, so the editor still holds the starting note. It is
    // searched whole, which means a sole match that is already selected is selected again and
    // reported as wrapped.
    outcome.found = SelectInEditor(matcher, direction);
    outcome.wrapped = true;
    return outcome;
}

bool ArveloDocumentSearch::NodeHasMatch(const wxTreeItemId& node, const TextMatcher& matcher,
                                        Outcome& outcome) const
{
    const ArveloTreeItemData* data = NoteData(*m_tree, node);
    if (!data)
        return false;
    // Whether any match exists is all that counts here, so one search from the front serves both
    // directions.
    const TextMatcher::Found found = matcher.FindNext(data->GetNoteText());
    // The count rises only for a note that hit the limits, and the old value being 0 marks the
    // first such note. If FindAgain has already counted the open note, that one stays the first.
    if (found.limitReached && outcome.unsearched++ == 0)
        outcome.firstUnsearched = node;
    return found.has_value();
}

void ArveloDocumentSearch::ShowNode(const wxTreeItemId& node)
{
    m_tree->EnsureVisible(node);
    m_tree->SelectItem(node);
}

bool ArveloDocumentSearch::SelectInEditor(const TextMatcher& matcher, Direction direction)
{
    const std::string_view text = EditorText();
    const TextMatcher::Found match = direction == Direction::Forward
                                         ? matcher.FindNext(text, 0)
                                         : matcher.FindPrevious(text, text.size());
    if (match)
        SelectMatch(*match);
    return match.has_value();
}

void ArveloDocumentSearch::SelectMatch(const Match& match)
{
    // Match offsets serve directly as editor positions. FindAgain later reads both ends back to
    // know where to continue.
    m_editor->SetSelection(static_cast<int>(match.begin), static_cast<int>(match.end));
    m_editor->EnsureCaretVisible();
}

bool ArveloDocumentSearch::ReplaceSelection(const TextMatcher& matcher,
                                            std::string_view replacement)
{
    const int start = m_editor->GetSelectionStart();
    const int end = m_editor->GetSelectionEnd();
    if (start == end)
        return false;
    // The search runs over the full text from the selection's start, and both ends must agree.
    // With "cat" as the pattern, a selection of "ca" or "cats" is left alone.
    const TextMatcher::Found match =
        matcher.FindNext(EditorText(), static_cast<std::size_t>(start));
    if (!match || match->begin != static_cast<std::size_t>(start) ||
        match->end != static_cast<std::size_t>(end))
        return false;
    m_editor->SetTargetRange(start, end);
    m_editor->ReplaceTargetRaw(replacement.data(), static_cast<int>(replacement.size()));
    // Past the new text: a match inside it would be found over and over.
    m_editor->SetEmptySelection(m_editor->GetTargetEnd());
    return true;
}

std::optional<std::size_t> ArveloDocumentSearch::ReplaceInEditor(const TextMatcher& matcher,
                                                                 std::string_view replacement)
{
    const std::string_view text = EditorText();
    const std::optional<TextReplacement::Replaced> replaced =
        TextReplacement::Of(matcher, text, replacement);
    if (!replaced)
        return std::nullopt;
    if (replaced->matches == 0)
        return 0;
    const std::vector<Match> matches = EditorMatches(matcher);
    const std::size_t first = matches.front().begin;
    const std::size_t last = matches.back().end;
    // One change from the first match to the last: one step to undo, and one
    // notice of a change rather than one per match, each with its text.
    const std::size_t after = text.size() - last;
    // Cuts from the new text just the part that differs. For "a cat, a cat." with "dog!" for
    // "cat", first is 2, last 12 and after 1; the new text has 15 bytes, so the span is 15 - 1 - 2
    // = 12 bytes, "dog!, a dog!".
    const std::string span = replaced->text.substr(first, replaced->text.size() - after - first);
    m_editor->SetTargetRange(static_cast<int>(first), static_cast<int>(last));
    m_editor->ReplaceTargetRaw(span.data(), static_cast<int>(span.size()));
    m_editor->SetEmptySelection(static_cast<int>(first));
    return replaced->matches;
}
