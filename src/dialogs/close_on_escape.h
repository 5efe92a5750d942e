#pragma once

class wxDialog;

/// Escape closes the dialog from any of its controls, as it closes every GTK
/// dialog, modal or not. The toolkit does so only for a dialog with a Cancel
/// or an OK button.
void CloseOnEscape(wxDialog* dialog);
