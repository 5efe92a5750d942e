#pragma once

#include "history/edit.h"

class ArveloTextCtrl;

/// One step of typing in the note shown, a word or a pause long, held by
/// the editor's own undo history: Undo and Do step through that. It lives
/// only while the editor shows the note: the history turns the typing into
/// an ArveloNodesChanged before the editor shows another text.
class ArveloTyping : public ArveloEdit
{
public:
    ArveloTyping(ArveloTreeCtrl* tree, ArveloTextCtrl* editor);

    bool IsTyping() const override { return true; }
    bool Do() override;
    bool Undo() override;

private:
    ArveloTextCtrl* m_editor;
};
