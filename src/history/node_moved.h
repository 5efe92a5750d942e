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
    ArveloNodeMoved(ArveloTreeCtrl* tree, const wxString& name, const ArveloPlace& from,
                    const wxTreeItemId& moved);

    bool Do() override;
    bool Undo() override;

private:
    void Move(const ArveloPlace& at, const ArveloPlace& to);

    ArveloPlace m_from;
    ArveloPlace m_to;
};
