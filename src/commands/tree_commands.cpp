#include "app/main_frame.h"

// Not built yet: the tree commands.
void ArveloMainFrame::OnInsertNode(wxCommandEvent& WXUNUSED(event)) {}
void ArveloMainFrame::OnDeleteNode(wxCommandEvent& WXUNUSED(event)) {}
void ArveloMainFrame::OnSortChildren(wxCommandEvent& WXUNUSED(event)) {}
void ArveloMainFrame::OnSaveSubTree(wxCommandEvent& WXUNUSED(event)) {}
