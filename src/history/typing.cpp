/*
 * Steps the editor's own undo history, first showing the selected node, since the typing belongs
 * to the note shown.
 */
#include "history/typing.h"

#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

ArveloTyping::ArveloTyping(ArveloTreeCtrl* tree, ArveloTextCtrl* editor)
    : ArveloEdit(tree, "Typing"), m_editor(editor)
{
}

bool ArveloTyping::Do()
{
    SelectAndShow(Tree()->GetSelection());
    m_editor->Redo();
    return true;
}

bool ArveloTyping::Undo()
{
    SelectAndShow(Tree()->GetSelection());
    m_editor->Undo();
    return true;
}
