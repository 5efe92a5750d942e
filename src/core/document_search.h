#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/treebase.h>

#include "storage/text_matcher.h"

class ArveloTextCtrl;
class ArveloTreeCtrl;

/// Finds and replaces through the whole document as the user sees it: the
/// open note as the editor holds it, unsaved edits included, and every other
/// note as stored, without widening it; nodes in the order the tree shows
/// them, depth first.
class ArveloDocumentSearch
{
public:
    enum class Direction
    {
        Forward,
        Backward
    };

    /// How a search for the next match went.
    struct Outcome
    {
        bool found = false;
        /// The search passed the end (the start) of the document, or of the
        /// only note, and went on from the other side.
        bool wrapped = false;
        /// Notes the pattern reached its limits in before it could tell,
        /// passed over; the first of them.
        std::size_t unsearched = 0;
        wxTreeItemId firstUnsearched;
    };

    ArveloDocumentSearch(ArveloTreeCtrl* tree, ArveloTextCtrl* editor);

    /// The editor's text as it stands, in the editor's own bytes.
    std::string_view EditorText() const;
    /// Every match in the editor's text, in order, not overlapping.
    std::vector<TextMatcher::Match> EditorMatches(const TextMatcher& matcher) const;

    /// Selects the first match at or after the start of the editor's
    /// selection, else the note's first one (wrapped); the open note only.
    Outcome FindFromSelection(const TextMatcher& matcher);
    /// Selects the match after the editor's selection (before it), going on
    /// into the following (preceding) nodes and round the document. A node
    /// with a match is selected, shown opened and scrolled to.
    Outcome FindAgain(const TextMatcher& matcher, Direction direction);

    /// Replaces the editor's selection when it is a match, as one edit, and
    /// leaves the caret after the new text. False when it is no match.
    bool ReplaceSelection(const TextMatcher& matcher, std::string_view replacement);
    /// Replaces every match in the open note as one edit the editor can undo,
    /// and tells how many; nothing, and changes nothing, when the pattern
    /// reached its limits in the note.
    std::optional<std::size_t> ReplaceInEditor(const TextMatcher& matcher,
                                               std::string_view replacement);

    /// Every node in the order the tree shows them, the hidden root left out.
    std::vector<wxTreeItemId> NodesInOrder() const;

private:
    bool NodeHasMatch(const wxTreeItemId& node, const TextMatcher& matcher, Outcome& outcome) const;
    void ShowNode(const wxTreeItemId& node);
    /// Selects the note's first match (last going back); false without one.
    bool SelectInEditor(const TextMatcher& matcher, Direction direction);
    void SelectMatch(const TextMatcher::Match& match);

    ArveloTreeCtrl* m_tree;
    ArveloTextCtrl* m_editor;
};
