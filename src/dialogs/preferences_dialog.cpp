#include "app/main_frame.h"

// Not built yet: the preferences dialog.
void ArveloMainFrame::OnPreferences(wxCommandEvent& WXUNUSED(event)) {}
