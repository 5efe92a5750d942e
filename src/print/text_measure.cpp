#include "print/text_measure.h"

#include <pango/pangocairo.h>

#include <wx/display.h>
#include <wx/font.h>
#include <wx/fontutil.h>

// The GTK printer device lays text out in a context of the print surface
// (72 units per inch, metrics not hinted) with the font enlarged from the
// standard screen resolution to 72 dots per inch; the same here gives the
// same width for every text, to the unit.
ArveloTextMeasure::ArveloTextMeasure(const wxFont& font)
    : m_context(pango_font_map_create_context(pango_cairo_font_map_get_default())),
      m_layout(nullptr)
{
    constexpr double PrintSurfaceDPI = 72.0;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(m_context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(m_context, PrintSurfaceDPI);

    m_layout = pango_layout_new(m_context);
    PangoFontDescription* description =
        pango_font_description_copy(font.GetNativeFontInfo()->description);
    const float size =
        static_cast<float>(pango_font_description_get_size(description)) *
        (static_cast<float>(wxDisplay::GetStdPPIValue()) / static_cast<float>(PrintSurfaceDPI));
    pango_font_description_set_size(description, static_cast<gint>(size));
    pango_layout_set_font_description(m_layout, description);
    pango_font_description_free(description);
}

ArveloTextMeasure::~ArveloTextMeasure()
{
    g_object_unref(m_layout);
    g_object_unref(m_context);
}

int ArveloTextMeasure::Width(const wxString& text) const
{
    if (text.empty())
        return 0;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.length()));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(m_layout, &width, &height);
    return width;
}
