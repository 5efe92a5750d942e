#pragma once

#include <wx/string.h>

class wxFont;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

/// Widths of text in a font as the GTK printer measures them: metrics without
/// hinting, one unit being a pixel of the standard screen resolution. Unlike a
/// screen or preview device, whose hinting makes a width depend on the zoom,
/// this measure gives every device the same lines.
class ArveloTextMeasure
{
public:
    explicit ArveloTextMeasure(const wxFont& font);
    ~ArveloTextMeasure();
    ArveloTextMeasure(const ArveloTextMeasure&) = delete;
    ArveloTextMeasure& operator=(const ArveloTextMeasure&) = delete;

    int Width(const wxString& text) const;

private:
    PangoContext* m_context;
    PangoLayout* m_layout;
};
