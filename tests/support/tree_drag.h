#pragma once

// A drag in the note tree through the toolkit's own tree: a press on the
// dragged row, the pointer moved with the button down until the tree begins
// the drag, and the button let go where the node is dropped.

#include <functional>

#include <wx/treectrl.h>

enum class DropOn
{
    Above,
    Onto,
    Below
};

/// A point in the top quarter, the middle or the bottom quarter of target's row.
inline wxPoint DropPoint(const wxTreeCtrl& tree, const wxTreeItemId& target, DropOn where)
{
    wxRect row;
    if (!tree.GetBoundingRect(target, row))
        return wxPoint(-1, -1);
    const int x = row.x + row.width / 2;
    switch (where)
    {
    case DropOn::Above:
        return wxPoint(x, row.y + 1);
    case DropOn::Below:
        return wxPoint(x, row.GetBottom() - 1);
    case DropOn::Onto:
        break;
    }
    return wxPoint(x, row.y + row.height / 2);
}

inline void SendMouse(wxTreeCtrl* tree, wxEventType type, const wxPoint& at, bool buttonDown)
{
    wxMouseEvent mouse(type);
    mouse.SetPosition(at);
    mouse.m_leftDown = buttonDown;
    mouse.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(mouse);
}

/// Presses on item's row and moves the pointer, button down, to point, far
/// enough for the tree to begin a drag.
inline void PressAndDrag(wxTreeCtrl* tree, const wxTreeItemId& item, const wxPoint& point)
{
    const wxPoint start = DropPoint(*tree, item, DropOn::Onto);
    SendMouse(tree, wxEVT_LEFT_DOWN, start, true);
    // The toolkit's tree waits for a few moves before it calls it a drag.
    for (int step = 1; step <= 3; ++step)
        SendMouse(tree, wxEVT_MOTION, start + wxPoint(0, step), true);
    SendMouse(tree, wxEVT_MOTION, point, true);
}

inline void LetGo(wxTreeCtrl* tree, const wxPoint& point)
{
    SendMouse(tree, wxEVT_LEFT_UP, point, false);
}

/// A whole drag of item to where on target's row.
inline void DragAndDrop(wxTreeCtrl* tree, const wxTreeItemId& item, const wxTreeItemId& target,
                        DropOn where)
{
    const wxPoint point = DropPoint(*tree, target, where);
    PressAndDrag(tree, item, point);
    LetGo(tree, point);
}
