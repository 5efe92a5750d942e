/*
 * Opens the two windows that look through the whole tree: a find window that is reused while it
 * exists and takes up the editor's selection, and a modal chooser whose node is then selected in
 * the tree.
 */
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "dialogs/find_all_dialog.h"
#include "dialogs/go_to_node_dialog.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// A selection longer than this, or of several lines, is no search text.
constexpr long MaxOfferedLength = 200;
} // namespace

void ArveloMainFrame::OnFindAll(wxCommandEvent& WXUNUSED(event))
{
    // One window, kept between searches with its results.
    auto* dialog = dynamic_cast<ArveloFindAllDialog*>(
        wxWindow::FindWindowByName(ArveloFindAllDialog::Name, this));
    // The frame is the parent and deletes the window with itself, so nothing here does.
    if (!dialog)
        dialog = new ArveloFindAllDialog(this, m_tree, m_editor);
    const wxString selected = m_editor->GetSelectedText();
    // ChangeValue, unlike SetValue, sends no text event.
    if (!selected.empty() && selected.length() <= MaxOfferedLength && !selected.Contains("\n"))
        dialog->GetPatternBox()->ChangeValue(selected);
    dialog->Show();
    dialog->Raise();
    dialog->GetPatternBox()->SetFocus();
    dialog->GetPatternBox()->SelectAll();
}

void ArveloMainFrame::OnGoToNode(wxCommandEvent& WXUNUSED(event))
{
    ArveloGoToNodeDialog dialog(this, m_tree);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxTreeItemId chosen = dialog.GetChosen();
    if (!chosen.IsOk())
        return;
    m_tree->EnsureVisible(chosen);
    m_tree->SelectItem(chosen);
    m_tree->SetFocus();
}
