/*
 * Passes undo and redo on to the document core, except while a tree label is being edited. The
 * update handler enables the two commands by that same test and by what the history can do, and
 * the menu items take their wording from the history's names.
 */
#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/failure_report.h"
#include "history/history.h"
#include "storage/exception.h"
#include "workspace/tree_ctrl.h"

void ArveloMainFrame::OnUndo(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        // The keys arrive while a label is being edited too; the document
        // must not change under that edit.
        if (!m_tree->GetEditControl())
            m_core->Undo();
    });
}

void ArveloMainFrame::OnRedo(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        if (!m_tree->GetEditControl())
            m_core->Redo();
    });
}

void ArveloMainFrame::OnUpdateHistoryCommand(wxUpdateUIEvent& event)
{
    if (!m_core)
        return event.Enable(false);
    const ArveloHistory& history = m_core->GetHistory();
    // An id other than wxID_UNDO is taken for redo.
    event.Enable(!m_tree->GetEditControl() &&
                 (event.GetId() == wxID_UNDO ? history.CanUndo() : history.CanRedo()));
}

void ArveloMainFrame::UpdateHistoryItems()
{
    if (!m_menu || !m_core)
        return;
    const ArveloHistory& history = m_core->GetHistory();
    m_menu->ShowHistory(history.GetUndoName(), history.GetRedoName());
}
