#include "app/main_frame.h"

// Not built yet: printing.
void ArveloMainFrame::OnPrint(wxCommandEvent& WXUNUSED(event)) {}
void ArveloMainFrame::OnPrintSetup(wxCommandEvent& WXUNUSED(event)) {}
void ArveloMainFrame::OnPreview(wxCommandEvent& WXUNUSED(event)) {}
