#pragma once

#include <wx/string.h>

class wxFileDialog;
class wxWindow;

/// True when text is strictly longer than suffix and ends with it (case counts).
bool EndsWith(const wxString& text, const wxString& suffix);

/// The extension of filter `index` of a file dialog's wildcard ("*.gz" gives
/// ".gz"); empty when the filter has none.
wxString FilterExtension(const wxString& wildcard, int index);

/// A file name made from a node's label or a document's name, for a file
/// dialog to offer: no folder separator in it, never empty.
wxString SuggestedName(const wxString& text);

/// Asks for a file to save to with a save dialog of `title` and `wildcard`,
/// opened in the folder of `suggested` with its name offered and filter
/// `filterIndex` selected; `filterIndex` receives the filter chosen. The chosen
/// filter's extension is added when the name typed has none (the GTK chooser
/// does not add it); when the name with the extension is an existing file,
/// asks before replacing it, as the dialog asked only about the name it saw.
/// Empty when the user cancels or declines; `filterIndex` is then left as it
/// was. Throws a Warning naming the file, before anything is written, when
/// the name chosen is `documentFile` itself (by any link to it).
wxString AskSavePath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                     int& filterIndex, const wxString& suggested = wxString(),
                     const wxString& documentFile = wxString());

/// As AskSavePath, with a dialog the caller made. When `extensionDecides`,
/// a name ending in one of the filters' extensions picks that filter, and
/// any other name gets the chosen filter's extension added.
wxString ChooseSavePath(wxFileDialog& dialog, int& filterIndex, const wxString& documentFile,
                        bool extensionDecides);
