#include "workspace/text_ctrl.h"

#include <gtk/gtk.h>

#include "core/exception.h"

namespace
{
// Native editors keep their text off the frame; flush against the sash it is
// hard to read and to select from.
constexpr int InnerMargin = 4;
} // namespace

ArveloTextCtrl::ArveloTextCtrl(wxWindow* parent)
    : wxTextCtrl(parent, Id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_PROCESS_TAB | wxTE_RICH | wxTE_AUTO_URL | wxWANTS_CHARS)
{
    SetFont(wxFontInfo(10).Family(wxFONTFAMILY_MODERN));
    // The toolkit's margins reach only single-line fields on GTK.
    auto* view = GTK_TEXT_VIEW(GetConnectWidget());
    gtk_text_view_set_left_margin(view, InnerMargin);
    gtk_text_view_set_right_margin(view, InnerMargin);
    gtk_text_view_set_top_margin(view, InnerMargin);
    gtk_text_view_set_bottom_margin(view, InnerMargin);
}

ArveloTextCtrl::~ArveloTextCtrl() = default;

void ArveloTextCtrl::CheckNotEmpty() const
{
    if (GetLastPosition() <= 0)
        throw new ArveloException("Empty note!", ArveloException::Information);
}
