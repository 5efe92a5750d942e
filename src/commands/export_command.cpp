#include "app/main_frame.h"

// Not built yet: note export.
void ArveloMainFrame::OnExportNote(wxCommandEvent& WXUNUSED(event)) {}
