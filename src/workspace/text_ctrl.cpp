#include "workspace/text_ctrl.h"

#include "core/exception.h"

ArveloTextCtrl::ArveloTextCtrl(wxWindow* parent)
    : wxTextCtrl(parent, Id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_PROCESS_TAB | wxTE_RICH | wxTE_AUTO_URL | wxWANTS_CHARS)
{
    SetFont(wxFontInfo(10).Family(wxFONTFAMILY_MODERN));
}

ArveloTextCtrl::~ArveloTextCtrl() = default;

void ArveloTextCtrl::CheckNotEmpty() const
{
    if (GetLastPosition() <= 0)
        throw new ArveloException("Empty note!", ArveloException::Information);
}
