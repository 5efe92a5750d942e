#include "dialogs/close_on_escape.h"

#include <wx/dialog.h>

void CloseOnEscape(wxDialog* dialog)
{
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers())
        {
            event.Skip();
            return;
        }
        // As the close box: a modal dialog ends cancelled, the other hides.
        dialog->Close();
    });
}
