/*
 * Checks the Markdown colouring of the note editor: that its styles can be read on light and dark
 * backgrounds, that it switches on and off, follows the desktop's theme, leaves indicators alone
 * and does not style a huge note at once. The palette test drives a bare wxStyledTextCtrl with
 * hand-picked colours, while the others use the main window's editor through FrameTest.
 * Readability is measured from the colours the control reports back after styling, not from those
 * handed in. Where a test reads styles from the fixture text, the colours are set first, then the
 * text is loaded and styled, then single positions are looked up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <gtk/gtk.h>
#include <wx/settings.h>
#include <wx/stc/stc.h>

#include "app/main_frame.h"
#include "support/data_files.h"
#include "support/desktop_theme.h"
#include "support/event_wait.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "workspace/markdown_style.h"
#include "workspace/text_ctrl.h"

namespace
{
// Reckoned here as the accessibility guidelines do, apart from the code's own.
double Contrast(const wxColour& a, const wxColour& b)
{
    // Relative luminance runs from 0 for black to 1 for white; the three weights add up to 1, so a
    // grey has the luminance of its one channel value.
    const auto luminance = [](const wxColour& c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            // Undoes the sRGB curve, which is a straight line near black and a power above it:
            // 0x2d is 45 / 255 = 0.176, which gives about 0.026.
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.Red()) + 0.7152 * linear(c.Green()) + 0.0722 * linear(c.Blue());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black and white 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The highest style number the Markdown lexer uses; the loop below includes it.
constexpr int LastMarkdownStyle = wxSTC_MARKDOWN_CODEBK;

// Every style the lexer can give, in its colours over its background.
void ExpectEveryStyleReadable(wxStyledTextCtrl* editor)
{
    for (int style = 0; style <= LastMarkdownStyle; ++style)
    {
        SCOPED_TRACE(style);
        EXPECT_GE(Contrast(editor->StyleGetForeground(style), editor->StyleGetBackground(style)),
                  4.5)
            << editor->StyleGetForeground(style).GetAsString(wxC2S_HTML_SYNTAX).ToStdString()
            << " on "
            << editor->StyleGetBackground(style).GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
    }
}

} // namespace

// Themes as they come, and one whose link colour is barely seen on its
// background: each Markdown style still reads.
TEST(MarkdownStyle, EveryStyleReadsInLightAndDarkPalettes)
{
    // The last two links fail if used as given: 0x0000ee on 0x242424 has a contrast of about 1.65
    // and 0x99ccff on 0xfafafa about 1.6, where 4.5 is asked for.
    struct Palette
    {
        const char* name;
        wxColour text, background, link;
    } palettes[] = {
        {"light", wxColour(0x2e, 0x34, 0x36), wxColour(0xff, 0xff, 0xff),
         wxColour(0x1b, 0x6a, 0xcb)},
        {"dark", wxColour(0xee, 0xee, 0xec), wxColour(0x2d, 0x2d, 0x2d),
         wxColour(0x78, 0xae, 0xed)},
        {"dark, dark link", wxColour(0xff, 0xff, 0xff), wxColour(0x24, 0x24, 0x24),
         wxColour(0x00, 0x00, 0xee)},
        {"light, pale link", wxColour(0, 0, 0), wxColour(0xfa, 0xfa, 0xfa),
         wxColour(0x99, 0xcc, 0xff)},
    };
    wxFrame* window = new wxFrame(nullptr, wxID_ANY, "palette");
    auto* editor = new wxStyledTextCtrl(window);
    for (const Palette& p : palettes)
    {
        SCOPED_TRACE(p.name);
        editor->StyleSetForeground(wxSTC_STYLE_DEFAULT, p.text);
        editor->StyleSetBackground(wxSTC_STYLE_DEFAULT, p.background);
        // Copies the default style to the others, so it must follow the two default colours and
        // come before Apply, whose styles it would wipe. It also clears what the previous palette
        // left.
        editor->StyleClearAll();
        const MarkdownStyle style(p.text, p.background, p.link);
        style.Apply(editor);
        EXPECT_EQ(editor->GetLexer(), wxSTC_LEX_MARKDOWN);
        ExpectEveryStyleReadable(editor);
        // Set apart from plain text all the same.
        EXPECT_NE(editor->StyleGetForeground(wxSTC_MARKDOWN_LINK), p.text);
        EXPECT_NE(editor->StyleGetForeground(wxSTC_MARKDOWN_BLOCKQUOTE), p.text);
        // Code is told apart by its background, links and quotes by their text colour.
        EXPECT_NE(editor->StyleGetBackground(wxSTC_MARKDOWN_CODE), p.background);
        EXPECT_NE(editor->StyleGetBackground(wxSTC_MARKDOWN_CODEBK), p.background);
        EXPECT_TRUE(editor->StyleGetBold(wxSTC_MARKDOWN_HEADER1));
        EXPECT_TRUE(editor->StyleGetBold(wxSTC_MARKDOWN_STRONG1));
        EXPECT_TRUE(editor->StyleGetItalic(wxSTC_MARKDOWN_EM1));
    }
    // Takes the editor, its child, with it.
    window->Destroy();
}

class MarkdownColours : public FrameTest
{
protected:
    // Styles the whole text at once. The control otherwise styles only as it needs to draw, and a
    // position not yet reached would read as style 0.
    void ShowFixture()
    {
        editor->ChangeValue(wxString::FromUTF8(ReadFileBytes(DataFile("markdown-colours.md"))));
        editor->Colourise(0, -1);
    }

    // The style at the first byte of text's first occurrence. The view is searched in bytes, which
    // is also how the editor counts positions.
    int StyleOf(const char* text)
    {
        const std::string_view shown = editor->GetTextView();
        const std::size_t at = shown.find(text);
        EXPECT_NE(at, std::string_view::npos) << text;
        return editor->GetStyleAt(static_cast<int>(at));
    }
};

TEST_F(MarkdownColours, OffTheNoteIsPlainOnEveryPartIsStyled)
{
    // Read before anything is switched, so that "off" is compared with the lexer the editor began
    // with.
    const int plainLexer = editor->GetLexer();
    EXPECT_FALSE(editor->HasMarkdownColours());
    EXPECT_NE(plainLexer, wxSTC_LEX_MARKDOWN);

    struct Part
    {
        const char* text;
        int style;
    } parts[] = {
        {"# A heading", wxSTC_MARKDOWN_HEADER1},      {"emphasis", wxSTC_MARKDOWN_EM1},
        {"strong", wxSTC_MARKDOWN_STRONG1},           {"a span", wxSTC_MARKDOWN_CODE},
        {"> a quoted", wxSTC_MARKDOWN_BLOCKQUOTE},    {"- a list", wxSTC_MARKDOWN_ULIST_ITEM},
        {"1. a numbered", wxSTC_MARKDOWN_OLIST_ITEM}, {"[the site]", wxSTC_MARKDOWN_LINK},
        {"fenced code", wxSTC_MARKDOWN_CODE2},
    };
    // The second "off" pass shows that nothing lingers from the "on" pass.
    for (bool coloured : {false, true, false})
    {
        SCOPED_TRACE(coloured ? "on" : "off");
        editor->SetMarkdownColours(coloured);
        ShowFixture();
        EXPECT_EQ(editor->GetLexer(), coloured ? wxSTC_LEX_MARKDOWN : plainLexer);
        for (const Part& part : parts)
        {
            SCOPED_TRACE(part.text);
            EXPECT_EQ(StyleOf(part.text), coloured ? part.style : 0);
        }
    }
    // Turned off with a note showing, its styles go with the lexer.
    editor->SetMarkdownColours(true);
    ShowFixture();
    // No reload or Colourise follows, so the 0 expected next must come from the switch itself.
    editor->SetMarkdownColours(false);
    EXPECT_EQ(StyleOf("# A heading"), 0);
}

// Link marks and search marks are indicators, drawn over whatever style the
// lexer gives.
TEST_F(MarkdownColours, LinkAndSearchMarksStay)
{
    editor->SetMarkdownColours(true);
    ShowFixture();
    const int link = static_cast<int>(editor->GetTextView().find("http://example.org"));
    const int code = static_cast<int>(editor->GetTextView().find("a span"));
    // The range ends past its last byte: "a span" is 6 bytes long.
    editor->MarkMatches({{code, code + 6}});
    PumpEvents();
    EXPECT_NE(editor->IndicatorValueAt(ArveloTextCtrl::LinkIndicator, link), 0);
    EXPECT_NE(editor->IndicatorValueAt(ArveloTextCtrl::LinkUnderlineIndicator, link), 0);
    EXPECT_NE(editor->IndicatorValueAt(ArveloTextCtrl::MatchIndicator, code), 0);
    // The match mark lies over the code style without replacing it.
    EXPECT_EQ(editor->GetStyleAt(code), wxSTC_MARKDOWN_CODE);
}

// The editor follows the desktop from light to dark and back, its
// Markdown styles readable on each background.
TEST_F(MarkdownColours, FollowTheDesktopsTheme)
{
    DesktopTheme restore;
    editor->SetMarkdownColours(true);
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        DesktopTheme::Switch(dark);
        const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        // Stops here if the switch did not reach the toolkit, as the comparisons below would then
        // pass or fail for the wrong theme.
        ASSERT_EQ(background.GetLuminance() < 0.5, dark);
        EXPECT_EQ(editor->StyleGetBackground(wxSTC_MARKDOWN_HEADER1), background);
        // FromSystem is asked again after the switch, so an editor still holding the former
        // theme's colours differs from it.
        EXPECT_EQ(editor->StyleGetForeground(wxSTC_MARKDOWN_LINK),
                  MarkdownStyle::FromSystem().Link());
        EXPECT_EQ(editor->StyleGetBackground(wxSTC_MARKDOWN_CODE),
                  MarkdownStyle::FromSystem().CodeBackground());
        ExpectEveryStyleReadable(editor);
    }
}

// A note of megabytes is styled as it is drawn, not all at once.
TEST_F(MarkdownColours, ABigNoteIsStyledWhereShown)
{
    editor->SetMarkdownColours(true);
    std::string note = "Notes\n# Top\n";
    while (note.size() < 5 * 1024 * 1024)
        note += "a line of *plain* words with `code` and a [link](http://a.example)\n";
    // Unlike ShowFixture, this calls no Colourise, which would style all 5 MiB and defeat the
    // test.
    editor->ChangeValue(wxString::FromUTF8(note));
    // Drawn once at least.
    EXPECT_TRUE(WaitFor([&] { return editor->GetEndStyled() > 0; }));
    // "Notes" and its line end fill positions 0 to 5, so 6 is the heading's "#".
    EXPECT_EQ(editor->GetStyleAt(6), wxSTC_MARKDOWN_HEADER1);
    // A tenth of the note is some 524,000 bytes, far more than a window shows.
    EXPECT_LT(editor->GetEndStyled(), editor->GetLength() / 10);
}
