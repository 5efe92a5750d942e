#pragma once

#include "history/edit.h"
#include "history/place.h"

/// A node moved with everything below it (the move commands, drag and
/// drop). Undo moves it back, Do moves it again.
class ArveloNodeMoved : public ArveloEdit
{
public:
    /// Made right after the move: from is ArveloPlace::Of the node taken
    /// before it moved, moved the id ArveloTreeCtrl::MoveNode returned.
    /// A node it went into that was closed before closes again on Undo.
    ArveloNodeMoved(ArveloTreeCtrl* tree, const wxString& name, const ArveloPlace& from,
                    const wxTreeItemId& moved, bool intoClosed = false);

    bool Do() override;
    bool Undo() override;

private:
    /// The node's id at its new place.
    wxTreeItemId Move(const ArveloPlace& at, const ArveloPlace& to);

    ArveloPlace m_from;
    ArveloPlace m_to;
    bool m_intoClosed;
};
