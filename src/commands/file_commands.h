#pragma once

#include <wx/string.h>

class wxWindow;

/// True when text is strictly longer than suffix and ends with it (case counts).
bool EndsWith(const wxString& text, const wxString& suffix);

/// The extension of filter `index` of a file dialog's wildcard ("*.gz" gives
/// ".gz"); empty when the filter has none.
wxString FilterExtension(const wxString& wildcard, int index);

/// Asks for a file to save to with a save dialog of `title` and `wildcard`.
/// The chosen filter's extension is added when the name typed has none (the
/// GTK chooser does not add it); when the name with the extension is an
/// existing file, asks before replacing it, as the dialog asked only about the
/// name it saw. Empty when the user cancels or declines; `filterIndex` is then
/// left as it was.
wxString AskSavePath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                     int& filterIndex);
