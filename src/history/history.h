#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "history/edit.h"

class ArveloTextCtrl;
class ArveloTreeCtrl;

/// The document's one history of changes, oldest first, with the place the
/// document was last saved or loaded at. Typing is taken back through the
/// editor's own history, a step at a time, while its note is shown, and
/// becomes one change of its node when the note is committed. The toolkit's
/// command processor keeps no save point that survives dropped changes and
/// cannot fold entries: this follows its model, not its code.
class ArveloHistory
{
public:
    ArveloHistory(ArveloTreeCtrl* tree, ArveloTextCtrl* editor);
    ~ArveloHistory();

    /// Adds an edit already made, dropping whatever could have been redone;
    /// typing the editor holds goes in first, as a change of its own.
    void Record(std::unique_ptr<ArveloEdit> edit);
    /// A new step of typing in the note shown.
    std::unique_ptr<ArveloEdit> NewTyping() const;

    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_edits.size(); }
    /// The name of what Undo or Redo would take back or make again.
    wxString GetUndoName() const;
    wxString GetRedoName() const;
    /// Takes back the last change; the one taken back, or null when none.
    const ArveloEdit* Undo();
    /// Makes again the change last taken back; the one made, or null.
    const ArveloEdit* Redo();

    /// The document is as saved now.
    void MarkSaved();
    /// True when the document is as it was last saved or loaded.
    bool IsAtSavePoint() const { return m_savedAt == m_done; }
    /// Forgets every change: a new document, or one just loaded.
    void Clear();

    /// Turns the typing the editor holds into one change of the selected
    /// node, which takes the editor's text; the editor starts afresh.
    void CommitTyping();
    /// Forgets the typing the editor holds, whose text is going.
    void DropTyping();

private:
    static constexpr std::size_t Nowhere = static_cast<std::size_t>(-1);

    /// Where the typing the editor holds lies among the edits.
    struct Typing
    {
        std::size_t first = Nowhere;
        std::size_t firstDone = Nowhere;
        std::size_t lastUndone = 0; // one past
        std::size_t done = 0;
        std::size_t undone = 0;
    };

    bool HasTyping() const;
    Typing FindTyping() const;

    ArveloTreeCtrl* m_tree;
    ArveloTextCtrl* m_editor;
    std::vector<std::unique_ptr<ArveloEdit>> m_edits;
    // How many of m_edits are made; the rest can be redone.
    std::size_t m_done = 0;
    // The m_done of the saved document; Nowhere once no undo or redo leads back.
    std::size_t m_savedAt = 0;
    bool m_busy = false;
};
