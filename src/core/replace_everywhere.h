#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

#include "storage/note_text.h"
#include "storage/text_matcher.h"

class ArveloNodesChanged;
class ArveloTextCtrl;
class ArveloTreeCtrl;

/// Replace in every note, in three steps: every label and note is taken as
/// the user sees it on the interface thread; the replacements are worked out
/// on any thread, which may take long for a pattern that backtracks; and
/// they go into the tree at once, as one change, or not at all.
class ArveloReplaceEverywhere
{
public:
    /// How much the replacement touches.
    struct Count
    {
        std::size_t matches = 0;
        std::size_t notes = 0;
        std::size_t labels = 0;
    };

    enum class Ending
    {
        Finished,
        Stopped,
        /// The pattern reached its limits in a node before it could tell.
        LimitReached
    };

    /// Takes the nodes in the order the tree shows them, the open note as the
    /// editor holds it.
    ArveloReplaceEverywhere(ArveloTreeCtrl* tree, ArveloTextCtrl* editor, TextMatcher matcher,
                            std::string replacement, bool labels);

    /// Works out every replacement, touching nothing but what was taken, so
    /// on any thread; it ends early after Stop, and at the first node the
    /// pattern reaches its limits in.
    void Run();
    /// From any thread.
    void Stop() { m_stop = true; }
    std::size_t Done() const { return m_done; }
    std::size_t Total() const { return m_nodes.size(); }

    Ending GetEnding() const { return m_ending; }
    const Count& GetCount() const { return m_count; }
    /// The labels from the top down to the node the limits were reached in.
    wxString GetUnsearchedPath() const;

    /// Puts what Run worked out into the tree, telling record of each node
    /// changed; the tree must be as it was taken. Nothing unless Run finished.
    void Apply(ArveloNodesChanged& record);

private:
    struct Node
    {
        wxTreeItemId item;
        std::size_t parent;
        std::string label; // UTF-8
        NoteText note;
        std::optional<wxString> newLabel;
        std::optional<NoteText> newNote;
    };

    /// False when the pattern reached its limits in the node.
    bool Work(Node& node);

    ArveloTreeCtrl* m_tree;
    ArveloTextCtrl* m_editor;
    const TextMatcher m_matcher;
    const std::string m_replacement;
    const bool m_labels;
    std::vector<Node> m_nodes;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_done{0};
    Ending m_ending = Ending::Stopped;
    Count m_count;
    std::size_t m_unsearched = 0;
};
