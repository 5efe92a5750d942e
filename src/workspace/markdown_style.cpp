#include "workspace/markdown_style.h"

#include <algorithm>
#include <cmath>

#include <wx/settings.h>
#include <wx/stc/stc.h>

namespace
{
// Enough for small text, as the accessibility guidelines ask.
constexpr double ReadableContrast = 4.5;
// How far quiet text goes from the text colour toward the background, and
// the code's background from the background toward the text.
constexpr double QuietShare = 0.35;
constexpr double CodeShare = 0.1;

wxColour Blend(const wxColour& from, const wxColour& to, double share)
{
    const auto mix = [share](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(std::lround(a + (b - a) * share));
    };
    return wxColour(mix(from.Red(), to.Red()), mix(from.Green(), to.Green()),
                    mix(from.Blue(), to.Blue()));
}

double Luminance(const wxColour& colour)
{
    const auto channel = [](unsigned char value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.Red()) + 0.7152 * channel(colour.Green()) +
           0.0722 * channel(colour.Blue());
}

// colour, or as little nearer to text as makes it read on background: a
// theme's link colour is not always chosen for its own background.
wxColour Readable(const wxColour& colour, const wxColour& text, const wxColour& background)
{
    for (double share = 0; share < 1; share += 0.05)
    {
        const wxColour tried = Blend(colour, text, share);
        if (MarkdownStyle::Contrast(tried, background) >= ReadableContrast)
            return tried;
    }
    return text;
}
} // namespace

MarkdownStyle::MarkdownStyle(const wxColour& text, const wxColour& background, const wxColour& link)
    : m_text(text), m_background(background), m_link(Readable(link, text, background)),
      m_quiet(Readable(Blend(text, background, QuietShare), text, background)),
      m_codeBackground(Blend(background, text, CodeShare))
{
}

MarkdownStyle MarkdownStyle::FromSystem()
{
    return MarkdownStyle(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                         wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW),
                         wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
}

double MarkdownStyle::Contrast(const wxColour& a, const wxColour& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void MarkdownStyle::Apply(wxStyledTextCtrl* editor) const
{
    // The lexer styles what is drawn, as it comes into view: a note of
    // megabytes is not styled at once.
    editor->SetLexer(wxSTC_LEX_MARKDOWN);
    // The lexer gives a heading's marks their style, not its words.
    for (int style = wxSTC_MARKDOWN_HEADER1; style <= wxSTC_MARKDOWN_HEADER6; ++style)
    {
        editor->StyleSetBold(style, true);
        editor->StyleSetForeground(style, m_link);
    }
    for (int style : {wxSTC_MARKDOWN_STRONG1, wxSTC_MARKDOWN_STRONG2})
        editor->StyleSetBold(style, true);
    for (int style : {wxSTC_MARKDOWN_EM1, wxSTC_MARKDOWN_EM2})
        editor->StyleSetItalic(style, true);
    for (int style : {wxSTC_MARKDOWN_CODE, wxSTC_MARKDOWN_CODE2, wxSTC_MARKDOWN_CODEBK})
        editor->StyleSetBackground(style, m_codeBackground);
    editor->StyleSetForeground(wxSTC_MARKDOWN_LINK, m_link);
    editor->StyleSetUnderline(wxSTC_MARKDOWN_LINK, true);
    for (int style : {wxSTC_MARKDOWN_BLOCKQUOTE, wxSTC_MARKDOWN_ULIST_ITEM,
                      wxSTC_MARKDOWN_OLIST_ITEM, wxSTC_MARKDOWN_HRULE, wxSTC_MARKDOWN_PRECHAR})
        editor->StyleSetForeground(style, m_quiet);
    for (int style : {wxSTC_MARKDOWN_ULIST_ITEM, wxSTC_MARKDOWN_OLIST_ITEM})
        editor->StyleSetBold(style, true);
    editor->StyleSetItalic(wxSTC_MARKDOWN_BLOCKQUOTE, true);
}
