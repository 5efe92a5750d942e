/*
 * Runs a caller's TextMatcher over the editor's text and the stored notes, and replaces by copying
 * the stretches between matches and the new text into a fresh string. FindAgain tries the editor
 * first, then goes through the flat list from NodesInOrder; it opens a node with ShowNode before
 * SelectInEditor reads the editor. The open note is read from the editor for finding and counting,
 * while ReplaceEverywhere commits it and then works on stored notes alone. Matches are byte
 * offsets into the text that was searched, so they hold only until that text changes.
 */
#include "core/document_search.h"

#include <algorithm>
#include <memory>

#include "storage/note_text.h"
#include "storage/utf8.h"
#include "history/nodes_changed.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"
#include "workspace/tree_walk.h"

namespace
{
using Match = TextMatcher::Match;
using Direction = ArveloDocumentSearch::Direction;

// Kept bytes as UTF-8: a note kept in ISO-8859-1 is widened piece by piece,
// only where it changes.
void AppendKept(std::string& out, std::string_view kept, bool latin1)
{
    if (!latin1)
    {
        out += kept;
        return;
    }
    // Each ISO-8859-1 byte is its own code point: 0xE9 goes in as U+00E9 and comes out as the two
    // bytes C3 A9. The cast matters where char is signed, as the byte would otherwise turn into a
    // negative number.
    for (const char byte : kept)
        AppendUtf8(out, static_cast<unsigned char>(byte));
}

template <typename Text> std::size_t CountIn(const TextMatcher& matcher, const Text& text)
{
    std::size_t count = 0;
    matcher.ForEach(text, [&count](const Match&) {
        ++count;
        return true;
    });
    return count;
}

// The text with every match forEach finds replaced, as UTF-8; count goes up
// by how many there were.
template <typename ForEach>
std::string Replaced(std::string_view kept, bool latin1, std::string_view replacement,
                     std::size_t& count, ForEach forEach)
{
    // Done is the end of the last match copied. In "a cat, a cat" the match 2 to 5 copies bytes 0
    // to 2, adds the replacement and sets done to 5; the next, 9 to 12, copies bytes 5 to 9.
    // Matches must come in ascending order without overlap, or the length begin - done would wrap
    // round. The replacement is added as it is, so it has to be UTF-8 already.
    std::string out;
    std::size_t done = 0;
    forEach([&](const Match& match) {
        AppendKept(out, kept.substr(done, match.begin - done), latin1);
        out += replacement;
        done = match.end;
        ++count;
        return true;
    });
    AppendKept(out, kept.substr(done), latin1);
    return out;
}

std::string ReplacedNote(const TextMatcher& matcher, const NoteText& note,
                         std::string_view replacement, std::size_t& count)
{
    // The matcher runs over the note as kept, so its offsets fit Bytes() even in ISO-8859-1;
    // widening first would shift them.
    return Replaced(note.Bytes(), note.IsLatin1(), replacement, count,
                    [&](const auto& found) { matcher.ForEach(note, found); });
}

std::string ReplacedUtf8(const TextMatcher& matcher, std::string_view utf8,
                         std::string_view replacement, std::size_t& count)
{
    return Replaced(utf8, false, replacement, count,
                    [&](const auto& found) { matcher.ForEach(utf8, found); });
}

// The label with its matches replaced, counted in count; the label as it was
// when that would leave blanks only, which nobody could click.
wxString ReplacedLabel(const TextMatcher& matcher, const wxString& label,
                       std::string_view replacement, ArveloDocumentSearch::Count& count)
{
    const std::string utf8 = ToUtf8(label);
    if (!matcher.FindNext(std::string_view(utf8)))
        return label;
    // Counted apart, so that a label left alone adds nothing to the caller's count.
    std::size_t inLabel = 0;
    const wxString renamed = wxString::FromUTF8(ReplacedUtf8(matcher, utf8, replacement, inLabel));
    if (!ArveloTreeCtrl::IsVisibleName(renamed))
        return label;
    count.matches += inLabel;
    ++count.labels;
    return renamed;
}

// Null for a node without data as well as for data of another class, since dynamic_cast passes
// null through; callers must check.
ArveloTreeItemData* NoteData(const ArveloTreeCtrl& tree, const wxTreeItemId& node)
{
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
    matcher.ForEach(EditorText(), [&matches](const Match& match) {
        matches.push_back(match);
        return true;
    });
    return matches;
}

// The ids are gathered before anything is done with them, so callers can select nodes and swap
// their data while going through the list. It is empty when the tree has no root.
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

ArveloDocumentSearch::Outcome ArveloDocumentSearch::FindFromSelection(const TextMatcher& matcher)
{
    const std::string_view text = EditorText();
    // Starting at the selection's start lets a match that is already selected be found again in
    // place; FindAgain starts at its far end to move on.
    const auto from = static_cast<std::size_t>(m_editor->GetSelectionStart());
    Outcome outcome;
    std::optional<Match> match = matcher.FindNext(text, from);
    // From 0 the first search has covered the whole text already. Otherwise the second one runs
    // from the top without stopping at from, so it can also find a match that lies across it.
    if (!match && from > 0)
    {
        match = matcher.FindNext(text, 0);
        outcome.wrapped = match.has_value();
    }
    if (match)
        SelectMatch(*match);
    outcome.found = match.has_value();
    return outcome;
}

ArveloDocumentSearch::Outcome ArveloDocumentSearch::FindAgain(const TextMatcher& matcher,
                                                              Direction direction)
{
    const bool forward = direction == Direction::Forward;
    const wxTreeItemId current = m_tree->GetSelection();
    const bool open = m_tree->IsNode(current);
    if (open)
    {
        const std::string_view text = EditorText();
        const std::optional<Match> match =
            forward ? matcher.FindNext(text, static_cast<std::size_t>(m_editor->GetSelectionEnd()))
                    : matcher.FindPrevious(text,
                                           static_cast<std::size_t>(m_editor->GetSelectionStart()));
        if (match)
        {
            SelectMatch(*match);
            return {true, false};
        }
    }

    const std::vector<wxTreeItemId> nodes = NodesInOrder();
    const std::size_t count = nodes.size();
    if (!open)
    {
        // From the document's first node (last going back); nothing to wrap.
        for (std::size_t step = 0; step < count; ++step)
        {
            // Going back, step 0 is the last node: of five nodes, index 4, then 3, down to 0.
            const wxTreeItemId& node = nodes[forward ? step : count - 1 - step];
            if (NodeHasMatch(node, matcher))
            {
                ShowNode(node);
                // Found is what the editor's text yields once the node is open, not what the
                // stored note promised.
                return {SelectInEditor(matcher, direction), false};
            }
        }
        return {};
    }
    const std::size_t here =
        static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), current) - nodes.begin());
    // Step 0 would be the open note, whose stored text may lag behind the editor; it is left to
    // the last line, which reads the editor.
    for (std::size_t step = 1; step < count; ++step)
    {
        // With five nodes, going forward from 3 visits 4, then 0, where 3 + 2 >= 5 reports the
        // wrap. Going back from 1 visits 0, then 4, where step 2 > 1 reports it. Adding count
        // before subtracting keeps the unsigned index from falling below zero.
        const std::size_t at = forward ? (here + step) % count : (here + count - step) % count;
        if (!NodeHasMatch(nodes[at], matcher))
            continue;
        ShowNode(nodes[at]);
        return {SelectInEditor(matcher, direction), forward ? here + step >= count : step > here};
    }
    // Round the whole document and back into the open note, from its other end.
    return {SelectInEditor(matcher, direction), true};
}

bool ArveloDocumentSearch::NodeHasMatch(const wxTreeItemId& node, const TextMatcher& matcher) const
{
    // Looks at the stored note without opening the node, so the selection moves only once a match
    // is known.
    const ArveloTreeItemData* data = NoteData(*m_tree, node);
    return data && matcher.FindNext(data->GetNoteText()).has_value();
}

void ArveloDocumentSearch::ShowNode(const wxTreeItemId& node)
{
    // Callers read the editor straight afterwards and count on the selection having brought the
    // node's note into it.
    m_tree->EnsureVisible(node);
    m_tree->SelectItem(node);
}

bool ArveloDocumentSearch::SelectInEditor(const TextMatcher& matcher, Direction direction)
{
    const std::string_view text = EditorText();
    const std::optional<Match> match = direction == Direction::Forward
                                           ? matcher.FindNext(text, 0)
                                           : matcher.FindPrevious(text, text.size());
    if (match)
        SelectMatch(*match);
    return match.has_value();
}

void ArveloDocumentSearch::SelectMatch(const Match& match)
{
    // Byte offsets serve as editor positions unchanged, because EditorText is the editor's own
    // bytes.
    m_editor->SetSelection(static_cast<int>(match.begin), static_cast<int>(match.end));
    m_editor->EnsureCaretVisible();
}

bool ArveloDocumentSearch::ReplaceSelection(const TextMatcher& matcher,
                                            std::string_view replacement)
{
    const int start = m_editor->GetSelectionStart();
    const int end = m_editor->GetSelectionEnd();
    // With no selection there is nothing to replace, even if a match begins at the caret.
    if (start == end)
        return false;
    // The search runs over the whole text from start, so the matcher also sees what follows the
    // selection. Both ends must agree: with bytes 4 to 7 selected, a match from 4 to 8 is refused.
    const std::optional<Match> match =
        matcher.FindNext(EditorText(), static_cast<std::size_t>(start));
    if (!match || match->begin != static_cast<std::size_t>(start) ||
        match->end != static_cast<std::size_t>(end))
        return false;
    // Replacing moves the target's end to the end of the new text, which is why GetTargetEnd gives
    // the caret's place below.
    m_editor->SetTargetRange(start, end);
    m_editor->ReplaceTargetRaw(replacement.data(), static_cast<int>(replacement.size()));
    // Past the new text: a match inside it would be found over and over.
    m_editor->SetEmptySelection(m_editor->GetTargetEnd());
    return true;
}

std::size_t ArveloDocumentSearch::ReplaceInEditor(const TextMatcher& matcher,
                                                  std::string_view replacement)
{
    const std::vector<Match> matches = EditorMatches(matcher);
    if (matches.empty())
        return 0;
    // The view looks into the editor's own buffer, so the replacement is built in full before the
    // edit.
    const std::string_view text = EditorText();
    // Nothing before the first match changes, so first is the same offset in the old and the new
    // text. In "a cat, a cat" with "dog" for "cat", bytes 0 to 12 are rebuilt, the first two
    // dropped, and "dog, a dog" is put over bytes 2 to 12.
    const std::size_t first = matches.front().begin;
    const std::size_t last = matches.back().end;
    std::size_t count = 0;
    // One change from the first match to the last: one step to undo, and one
    // notice of a change rather than one per match, each with its text.
    const std::string span =
        ReplacedUtf8(matcher, text.substr(0, last), replacement, count).substr(first);
    m_editor->SetTargetRange(static_cast<int>(first), static_cast<int>(last));
    m_editor->ReplaceTargetRaw(span.data(), static_cast<int>(span.size()));
    m_editor->SetEmptySelection(static_cast<int>(first));
    return count;
}

ArveloDocumentSearch::Count ArveloDocumentSearch::CountEverywhere(const TextMatcher& matcher,
                                                                  std::string_view replacement,
                                                                  bool labels) const
{
    Count count;
    const wxTreeItemId open = m_tree->GetSelection();
    for (const wxTreeItemId& node : NodesInOrder())
    {
        std::size_t inNote = 0;
        // The stored note may be older than what the editor shows, so the open node is counted
        // from the editor.
        if (node == open)
            inNote = CountIn(matcher, EditorText());
        else if (const ArveloTreeItemData* data = NoteData(*m_tree, node))
            inNote = CountIn(matcher, data->GetNoteText());
        count.matches += inNote;
        // The comparison adds one for a note with matches and zero otherwise.
        count.notes += inNote > 0;
        // Counted as replacing counts them: a label it would leave blank is
        // left alone, and so no part of the question.
        if (labels)
            ReplacedLabel(matcher, m_tree->GetItemText(node), replacement, count);
    }
    return count;
}

ArveloDocumentSearch::Count ArveloDocumentSearch::ReplaceEverywhere(const TextMatcher& matcher,
                                                                    std::string_view replacement,
                                                                    bool labels,
                                                                    ArveloNodesChanged& record)
{
    // Must come before any note is read: otherwise the open note would be replaced from its older
    // stored text, and the reload at the end would put that over the user's edits.
    m_tree->CommitNote();
    const wxTreeItemId open = m_tree->GetSelection();
    bool openChanged = false;
    Count count;
    for (const wxTreeItemId& node : NodesInOrder())
    {
        const ArveloTreeItemData* data = NoteData(*m_tree, node);
        // A copy, not a reference: the data it comes from is freed further down, while the old
        // note still goes to record.
        const NoteText oldNote = data ? data->GetNoteText() : NoteText();
        NoteText newNote = oldNote;
        if (matcher.FindNext(oldNote))
        {
            newNote = NoteText(ReplacedNote(matcher, oldNote, replacement, count.matches));
            ++count.notes;
        }
        const wxString oldLabel = m_tree->GetItemText(node);
        wxString newLabel = oldLabel;
        if (labels)
            newLabel = ReplacedLabel(matcher, oldLabel, replacement, count);
        // The counts have grown by now, so they can include a label whose replacement reads the
        // same as before; such a label is no change to record.
        const bool noteChanged = newNote.CStr() != oldNote.CStr();
        if (!noteChanged && newLabel == oldLabel)
            continue;
        record.Add(node, oldLabel, newLabel, oldNote, newNote);
        if (newLabel != oldLabel)
            m_tree->SetItemText(node, newLabel);
        if (noteChanged)
        {
            // The toolkit's tree does not free the data it replaces.
            std::unique_ptr<wxTreeItemData> previous(m_tree->GetItemData(node));
            // Release hands the new data to the tree. The old data, which data still points to,
            // goes when previous leaves this block, after the tree has let go of it.
            m_tree->SetItemData(node, ArveloTreeItemData::FromNote(newNote).release());
            openChanged = openChanged || node == open;
        }
    }
    // The editor still shows the text from before the loop; one reload at the end is enough, and
    // none is needed if the open note stayed as it was.
    if (openChanged)
        m_tree->ReloadNote();
    return count;
}
