#pragma once

#include <wx/string.h>

class wxWindow;

/// True when text is strictly longer than suffix and ends with it (case counts).
bool EndsWith(const wxString& text, const wxString& suffix);

/// The extension of filter `index` of a file dialog's wildcard ("*.gz" gives
/// ".gz"); empty when the filter has none.
wxString FilterExtension(const wxString& wildcard, int index);

/// The path a save dialog returned, with `extension` added when the name
/// typed has none (the GTK chooser does not add it). When the name with the
/// extension is an existing file, asks before replacing it, as the dialog
/// asked only about the name it saw; empty when the user declines.
wxString WithExtension(wxWindow* parent, const wxString& path, const wxString& extension);
