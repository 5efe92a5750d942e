#include <memory>
#include <optional>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/failure_report.h"
#include "storage/exception.h"
#include "history/node_moved.h"
#include "history/place.h"
#include "workspace/tree_ctrl.h"

namespace
{
/// Where the move asked for takes node; none when it cannot go that way.
std::optional<ArveloTreeCtrl::Place> Destination(const ArveloTreeCtrl* tree,
                                                 const wxTreeItemId& node, int command)
{
    const ArveloTreeCtrl::Place place = tree->PlaceOf(node);
    const wxTreeItemId above = tree->GetPrevSibling(node);
    switch (command)
    {
    case ArveloMainFrame::ID_MOVE_UP:
        if (above.IsOk())
            return ArveloTreeCtrl::Place{place.parent, place.index - 1};
        break;
    case ArveloMainFrame::ID_MOVE_DOWN:
        if (tree->GetNextSibling(node).IsOk())
            return ArveloTreeCtrl::Place{place.parent, place.index + 1};
        break;
    case ArveloMainFrame::ID_MOVE_LEFT:
        if (tree->IsNode(place.parent))
        {
            const ArveloTreeCtrl::Place outer = tree->PlaceOf(place.parent);
            return ArveloTreeCtrl::Place{outer.parent, outer.index + 1};
        }
        break;
    case ArveloMainFrame::ID_MOVE_RIGHT:
        if (above.IsOk())
            return ArveloTreeCtrl::Place{above, tree->GetChildrenCount(above, false)};
        break;
    }
    return std::nullopt;
}
} // namespace

void ArveloMainFrame::OnMoveNode(wxCommandEvent& event)
{
    ReportFailure(this, [&] {
        // The keys arrive while a label is being edited too; moving the node
        // would end that edit unasked.
        if (m_tree->GetEditControl())
            return;
        // The toolkit's tree keeps its current node when the highlight goes:
        // only a node the user sees selected moves.
        const wxTreeItemId node = m_tree->GetSelection();
        if (!m_tree->IsNode(node) || !m_tree->IsSelected(node))
            return;
        const std::optional<ArveloTreeCtrl::Place> to = Destination(m_tree, node, event.GetId());
        if (!to)
            return;
        // What was typed becomes a change of its own, made before the move:
        // Undo takes back the move its item names first, then the typing.
        m_tree->CommitNote();
        const ArveloPlace from = ArveloPlace::Of(*m_tree, node);
        const wxTreeItemId moved = m_tree->MoveNode(node, to->parent, to->index);
        m_tree->EnsureVisible(moved);
        m_core->DocumentChanged(
            ArveloChange::Tree,
            std::make_unique<ArveloNodeMoved>(
                m_tree, wxMenuItem::GetLabelText(m_menu->GetLabel(event.GetId())), from, moved));
    });
}

void ArveloMainFrame::OnBeginDrag(wxTreeEvent& event)
{
    // Only a node goes, and not while its label is being edited.
    if (m_tree->IsNode(event.GetItem()) && !m_tree->GetEditControl())
    {
        m_tree->BeginDragOf(event.GetItem());
        event.Allow();
    }
}

void ArveloMainFrame::OnEndDrag(wxTreeEvent& event)
{
    ReportFailure(this, [&] {
        const std::optional<ArveloTreeCtrl::Drop> drop = m_tree->EndDragAt(event.GetPoint());
        if (!drop)
            return;
        // As a move from the menu does.
        m_tree->CommitNote();
        const ArveloPlace from = ArveloPlace::Of(*m_tree, drop->node);
        const wxTreeItemId moved = m_tree->MoveNode(drop->node, drop->to.parent, drop->to.index);
        m_tree->EnsureVisible(moved);
        m_core->DocumentChanged(ArveloChange::Tree, std::make_unique<ArveloNodeMoved>(
                                                        m_tree, "Drag and drop", from, moved));
    });
}
