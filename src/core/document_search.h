#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <wx/treebase.h>

#include "storage/text_matcher.h"

class ArveloNodesChanged;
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
    };

    /// How much a replacement touches.
    struct Count
    {
        std::size_t matches = 0;
        std::size_t notes = 0;
        std::size_t labels = 0;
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
    /// Replaces every match in the open note as one edit the editor can undo.
    std::size_t ReplaceInEditor(const TextMatcher& matcher, std::string_view replacement);

    /// What ReplaceEverywhere would replace; changes nothing.
    Count CountEverywhere(const TextMatcher& matcher, std::string_view replacement,
                          bool labels) const;
    /// Replaces every match in every note, and in the labels when asked: the
    /// editor's text is committed to its node first, and the open note shown
    /// anew. Each node changed is told to record, which the caller hands to
    /// the document core: this changes only the tree's notes and labels.
    Count ReplaceEverywhere(const TextMatcher& matcher, std::string_view replacement, bool labels,
                            ArveloNodesChanged& record);

    /// Every node in the order the tree shows them, the hidden root left out.
    std::vector<wxTreeItemId> NodesInOrder() const;

private:
    bool NodeHasMatch(const wxTreeItemId& node, const TextMatcher& matcher) const;
    void ShowNode(const wxTreeItemId& node);
    /// Selects the note's first match (last going back); false without one.
    bool SelectInEditor(const TextMatcher& matcher, Direction direction);
    void SelectMatch(const TextMatcher::Match& match);

    ArveloTreeCtrl* m_tree;
    ArveloTextCtrl* m_editor;
};
