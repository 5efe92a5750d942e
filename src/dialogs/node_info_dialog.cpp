#include "app/main_frame.h"

// Not built yet: the node information dialog.
void ArveloMainFrame::OnNodeInfo(wxCommandEvent& WXUNUSED(event)) {}
