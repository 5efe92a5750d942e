#pragma once

#include <wx/textctrl.h>

/// The note editor: a plain multi-line text area in a fixed-pitch font.
class ArveloTextCtrl : public wxTextCtrl
{
public:
    static constexpr wxWindowID Id = 1502;

    explicit ArveloTextCtrl(wxWindow* parent);
    ~ArveloTextCtrl() override;

    /// Throws "Empty note!" when the editor holds no character at all.
    void CheckNotEmpty() const;
};
