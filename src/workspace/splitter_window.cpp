/*
 * Puts the tree and the editor side by side, once both have been created beneath this window.
 */
#include "workspace/splitter_window.h"

#include "storage/exception.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

ArveloSplitterWindow::ArveloSplitterWindow(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3DBORDER,
                       "splitter")
{
    // A minimum above zero keeps a sash dragged to the edge from unsplitting the window.
    SetMinimumPaneSize(MinimumPaneSize);
}

ArveloSplitterWindow::~ArveloSplitterWindow() = default;

void ArveloSplitterWindow::SetPanes(ArveloTreeCtrl* tree, ArveloTextCtrl* editor)
{
    if (!tree)
        throw new ArveloException("Null pointer - ArveloTreeCtrl", ArveloException::Fatal);
    if (!editor)
        throw new ArveloException("Null pointer - ArveloTextCtrl", ArveloException::Fatal);
    // The editor may sit in a pane of its own, with the find bar.
    wxWindow* right = editor;
    // Climbs to this window's direct child, which is what a split takes: for editor in panel in
    // splitter, the panel.
    while (right->GetParent() && right->GetParent() != this)
        right = right->GetParent();
    SplitVertically(tree, right, InitialSashPosition);
}
