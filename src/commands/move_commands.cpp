#include <memory>
#include <optional>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/failure_report.h"
#include "history/node_moved.h"
#include "history/place.h"
#include "storage/exception.h"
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

/// The node a move acts on: the one the user sees selected, none while a
/// label is being edited (the keys arrive then too, and a move would end the
/// edit unasked). The toolkit's tree keeps its current node when the
/// highlight goes.
wxTreeItemId MovableNode(const ArveloTreeCtrl* tree)
{
    if (tree->GetEditControl())
        return wxTreeItemId();
    const wxTreeItemId node = tree->GetSelection();
    return tree->IsNode(node) && tree->IsSelected(node) ? node : wxTreeItemId();
}

/// A node the move opens to show what went into it.
bool IsClosedNode(const ArveloTreeCtrl* tree, const wxTreeItemId& node)
{
    return tree->IsNode(node) && !tree->IsExpanded(node);
}
} // namespace

void ArveloMainFrame::OnMoveNode(wxCommandEvent& event)
{
    ReportFailure(this, [&] {
        const wxTreeItemId node = MovableNode(m_tree);
        if (!node.IsOk())
            return;
        const std::optional<ArveloTreeCtrl::Place> to = Destination(m_tree, node, event.GetId());
        if (!to)
            return;
        // What was typed becomes a change of its own, made before the move:
        // Undo takes back the move its item names first, then the typing.
        m_tree->CommitNote();
        const ArveloPlace from = ArveloPlace::Of(*m_tree, node);
        const bool intoClosed = IsClosedNode(m_tree, to->parent);
        const wxTreeItemId moved = m_tree->MoveNode(node, to->parent, to->index);
        m_tree->EnsureVisible(moved);
        m_core->DocumentChanged(ArveloChange::Tree,
                                std::make_unique<ArveloNodeMoved>(
                                    m_tree,
                                    wxMenuItem::GetLabelText(m_menu->GetLabel(event.GetId())), from,
                                    moved, intoClosed));
    });
}

void ArveloMainFrame::OnUpdateMoveNode(wxUpdateUIEvent& event)
{
    const wxTreeItemId node = MovableNode(m_tree);
    event.Enable(node.IsOk() && Destination(m_tree, node, event.GetId()).has_value());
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
        // Said before the drag ends, while the dragged node is known.
        if (m_tree->DropsIntoOwnBranch(event.GetPoint()))
            SetStatusText(wxString::FromUTF8("Not moved: \xE2\x80\x9C") +
                              m_tree->GetItemText(m_tree->GetDragged()) +
                              wxString::FromUTF8("\xE2\x80\x9D cannot go into its own branch"),
                          0);
        const std::optional<ArveloTreeCtrl::Drop> drop = m_tree->EndDragAt(event.GetPoint());
        if (!drop)
            return;
        // As a move from the menu does.
        m_tree->CommitNote();
        const ArveloPlace from = ArveloPlace::Of(*m_tree, drop->node);
        const bool intoClosed = IsClosedNode(m_tree, drop->to.parent);
        const wxTreeItemId moved = m_tree->MoveNode(drop->node, drop->to.parent, drop->to.index);
        m_tree->EnsureVisible(moved);
        m_core->DocumentChanged(
            ArveloChange::Tree,
            std::make_unique<ArveloNodeMoved>(m_tree, "Drag and drop", from, moved, intoClosed));
    });
}
