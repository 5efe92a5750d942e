#pragma once

#include <wx/colour.h>

class wxStyledTextCtrl;

/// The colours Markdown is shown in, made from the theme's own so that each
/// reads on the theme's background, light or dark.
class MarkdownStyle
{
public:
    /// From the text, background and link colours of a theme.
    MarkdownStyle(const wxColour& text, const wxColour& background, const wxColour& link);
    /// From the desktop's current theme.
    static MarkdownStyle FromSystem();

    /// The component's Markdown lexer on, its styles in these colours over
    /// the default style's font.
    void Apply(wxStyledTextCtrl* editor) const;

    const wxColour& Link() const { return m_link; }
    /// Quotes, list marks and rules: between the text and the background.
    const wxColour& Quiet() const { return m_quiet; }
    /// Behind code spans and fences, with the text colour over it.
    const wxColour& CodeBackground() const { return m_codeBackground; }

    /// The contrast ratio of two colours as the accessibility guidelines
    /// reckon it, from 1 to 21.
    static double Contrast(const wxColour& a, const wxColour& b);

private:
    wxColour m_text;
    wxColour m_background;
    wxColour m_link;
    wxColour m_quiet;
    wxColour m_codeBackground;
};
