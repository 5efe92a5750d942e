// The printout on its own: metrics, word wrap and pages, driven through the
// printout's own setters as the printing framework drives it.

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "print/print_core.h"
#include "print/text_measure.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "workspace/text_ctrl.h"

namespace
{
// One paper and device combination. SetPaper applies each resolution to both axes, so a case
// describes square dots; the resolutions are in dots per inch and the size is in millimetres.
struct Paper
{
    int screenPPI;
    int printerPPI;
    int widthMM;
    int heightMM;
};

// The printer resolution divided by the screen resolution is the scale the metrics test expects:
// 600 / 96 = 6.25 here and 600 / 120 = 5 for the next one.
constexpr Paper A4At96{96, 600, 210, 297};
constexpr Paper A4At120{120, 600, 210, 297};

// Every character 10 units wide: at 96 dots per inch on A4 (689 usable) a
// line holds 68 characters and the 69th overflows.
int TenPerCharacter(const wxString& text)
{
    return static_cast<int>(text.length()) * 10;
}

wxString Repeat(const wxString& piece, int count)
{
    wxString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

wxString Chars(char c, int count)
{
    return wxString(c, static_cast<size_t>(count));
}

/// A small bitmap standing in for the page, as a preview's bitmap does.
class PageDC
{
public:
    explicit PageDC(wxSize size = wxSize(840, 1188)) : m_bitmap(size)
    {
        // A new bitmap has undefined contents, so the page is cleared to white before use;
        // otherwise HasInk could report leftovers as drawing.
        m_dc.SelectObject(m_bitmap);
        m_dc.SetBackground(*wxWHITE_BRUSH);
        m_dc.Clear();
    }
    // Lets go of the bitmap while both members still exist, so it is not destroyed while selected
    // into the device context.
    ~PageDC() { m_dc.SelectObject(wxNullBitmap); }

    wxMemoryDC& dc() { return m_dc; }

    /// Whether anything but white was drawn.
    bool HasInk()
    {
        // The bitmap is taken out of the device context while its pixels are read and put back
        // before the scan. Both return paths therefore leave the page ready for more drawing, and
        // a test can call this between two print steps.
        m_dc.SelectObject(wxNullBitmap);
        const wxImage image = m_bitmap.ConvertToImage();
        m_dc.SelectObject(m_bitmap);
        const unsigned char* data = image.GetData();
        // The image holds three bytes per pixel: red, green and blue. A pixel counts as ink once
        // one of them is below 128, so very pale marks are not reported.
        const size_t bytes = static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3;
        for (size_t i = 0; i < bytes; ++i)
            if (data[i] < 128)
                return true;
        return false;
    }

private:
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

/// Hands the printout what the framework hands it before printing.
void SetPaper(ArveloPrintCore& printout, const Paper& paper)
{
    printout.SetPPIScreen(paper.screenPPI, paper.screenPPI);
    printout.SetPPIPrinter(paper.printerPPI, paper.printerPPI);
    printout.SetPageSizeMM(paper.widthMM, paper.heightMM);
    // The pixel size is derived from the millimetres and the printer's resolution, then truncated:
    // A4 at 600 dots per inch is 210 * 600 / 25.4 = 4960 pixels wide. The tests that check the
    // user scale divide by this width.
    printout.SetPageSizePixels(static_cast<int>(paper.widthMM * paper.printerPPI / 25.4),
                               static_cast<int>(paper.heightMM * paper.printerPPI / 25.4));
}

// Paper and device context are set first because OnPreparePrinting works out the metrics and the
// pages from them. The printout keeps a pointer to the device context, so it must outlive the
// printing calls.
void Prepare(ArveloPrintCore& printout, wxDC& dc, const Paper& paper)
{
    SetPaper(printout, paper);
    printout.SetDC(&dc);
    printout.OnPreparePrinting();
}

// A laid out line reduced to what the tests compare: its text and its top edge. The x position is
// left out because LinesOf checks it against the margin.
struct Placed
{
    wxString text;
    int y;
    bool operator==(const Placed& other) const { return text == other.text && y == other.y; }
};

// Lets a failed comparison print the text and position of a line, as in \"Hello\"@57, instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Placed& line)
{
    return out << "\"" << line.text.utf8_str().data() << "\"@" << line.y;
}

// Resolves each line of a page to its text, and checks on the way that it starts at the left
// margin.
std::vector<Placed> LinesOf(const ArveloPrintCore& printout, int page)
{
    std::vector<Placed> lines;
    for (const ArveloPrintLine& line : printout.GetPageLines(page))
    {
        EXPECT_EQ(line.position.x, printout.GetMargin());
        lines.push_back({printout.GetLineText(line), line.position.y});
    }
    return lines;
}

std::vector<wxString> TextsOfAllPages(const ArveloPrintCore& printout)
{
    std::vector<wxString> texts;
    for (int page = 1; page <= printout.GetPageCount(); ++page)
        for (const ArveloPrintLine& line : printout.GetPageLines(page))
            texts.push_back(printout.GetLineText(line));
    return texts;
}

/// Every character of the note but the line feeds is on exactly one line, in order.
void ExpectEveryCharacterOnce(const ArveloPrintCore& printout)
{
    size_t next = 0;
    wxString drawn;
    for (int page = 1; page <= printout.GetPageCount(); ++page)
        for (const ArveloPrintLine& line : printout.GetPageLines(page))
        {
            EXPECT_GE(line.first, next) << "page " << page << " overlaps the line before";
            next = line.first + line.length;
            drawn += printout.GetLineText(line);
        }
    wxString expected = printout.GetNoteText();
    expected.Replace("\n", "");
    EXPECT_EQ(drawn, expected);
}
} // namespace

class PrintCore : public FrameTest
{
protected:
    /// A printout of `note`, laid out on A4 at 96 dots per inch with the even measure.
    std::unique_ptr<ArveloPrintCore> LaidOut(const wxString& note, const Paper& paper = A4At96)
    {
        // The order matters: the printout takes its copy of the text when it is created, and the
        // measure must be in place before Prepare breaks the lines.
        editor->ChangeValue(note);
        auto printout = std::make_unique<ArveloPrintCore>("Print", editor);
        printout->SetTextMeasure(TenPerCharacter);
        Prepare(*printout, page.dc(), paper);
        return printout;
    }

    // Shared by the printouts of a test and owned by the fixture, so it outlives the printouts
    // that LaidOut returns.
    PageDC page;
};

TEST_F(PrintCore, MetricsFollowTheScreenResolutionAndThePaper)
{
    struct Case
    {
        Paper paper;
        float scale;
        float unitsPerMM;
        int margin;
        int usableWidth;
        int usableHeight;
        int linesOnAPage;
    };
    // The usable size is the paper in drawing units less a margin on both sides, truncated: 210 *
    // 3.8247013 = 803.19, and 803.19 - 2 * 57 gives 689. The printer's resolution changes the
    // scale alone; the metrics follow the screen's resolution, which is why the rows for 96, 300
    // and 600 dots per inch printers agree.
    const Case cases[] = {
        {A4At96, 6.25f, 3.8247013f, 57, 689, 1021, 55},
        {A4At120, 5.0f, 4.7808766f, 71, 861, 1277, 69},
        // A printer at screen resolution: the same page, scale 1.
        {{96, 96, 210, 297}, 1.0f, 3.8247013f, 57, 689, 1021, 55},
        {{120, 120, 210, 297}, 1.0f, 4.7808766f, 71, 861, 1277, 69},
        {{96, 300, 210, 297}, 3.125f, 3.8247013f, 57, 689, 1021, 55},
        {{96, 600, 148, 210}, 6.25f, 3.8247013f, 57, 452, 689, 37},
    };
    // A hundred one-character lines are more than the 69 of the fullest page here, so page one is
    // full in every case.
    const wxString note = Repeat("x\n", 100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.paper.screenPPI << " on " << c.paper.printerPPI
                                        << " dpi, " << c.paper.widthMM << " mm");
        auto printout = LaidOut(note, c.paper);
        EXPECT_FLOAT_EQ(printout->GetScale(), c.scale);
        EXPECT_FLOAT_EQ(printout->GetUnitsPerMM(), c.unitsPerMM);
        EXPECT_EQ(printout->GetMargin(), c.margin);
        EXPECT_EQ(printout->GetUsableWidth(), c.usableWidth);
        EXPECT_EQ(printout->GetUsableHeight(), c.usableHeight);
        EXPECT_EQ(printout->GetLineHeight(), 18);

        const std::vector<Placed> lines = LinesOf(*printout, 1);
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.linesOnAPage));
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].y, c.margin + 18 * static_cast<int>(i)) << i;
        // The last line is the first one whose top lies below the usable height.
        EXPECT_GT(lines.back().y, c.usableHeight);
        EXPECT_LE(lines[lines.size() - 2].y, c.usableHeight);
    }
}

// Pins the wrapping rule at its boundaries. With ten units per character the overflow comes at
// index 68, since 69 * 10 = 690 exceeds 689. A space at index 49 is 19 back and takes the break,
// leaving 50 characters on the line; one at index 48 is 20 back and is ignored, so the line is cut
// after index 68 and holds 69 characters.
TEST_F(PrintCore, ParagraphsWrapAtASpaceFewerThanTwentyCharactersBackElseInsideTheWord)
{
    struct Case
    {
        const char* what;
        wxString paragraph;
        std::vector<wxString> lines;
    };
    // Spaces fall at indexes 9, 19 and so on. The last one before the overflow at 68 is at 59, so
    // each full line takes six pieces, and twenty pieces make lines of 6, 6, 6 and 2.
    const wxString nineAndSpace = "abcdefghi ";
    const Case cases[] = {
        {"space 19 back: broken after it",
         Chars('a', 49) + " " + Chars('b', 30),
         {Chars('a', 49) + " ", Chars('b', 30)}},
        {"space 20 back: cut after the overflowing character",
         Chars('a', 48) + " " + Chars('b', 40),
         {Chars('a', 48) + " " + Chars('b', 20), Chars('b', 20)}},
        {"the overflowing character is a space: it ends the line",
         Chars('a', 68) + " " + Chars('b', 10),
         {Chars('a', 68) + " ", Chars('b', 10)}},
        {"68 characters fit", Chars('a', 68), {Chars('a', 68)}},
        {"a 69-character word: cut at its end, an empty last line",
         Chars('a', 69),
         {Chars('a', 69), ""}},
        {"a long word is cut every 69 characters",
         Chars('c', 150),
         {Chars('c', 69), Chars('c', 69), Chars('c', 12)}},
        {"the nearest space wins, measuring restarts on every line",
         Repeat(nineAndSpace, 20),
         {Repeat(nineAndSpace, 6), Repeat(nineAndSpace, 6), Repeat(nineAndSpace, 6),
          Repeat(nineAndSpace, 2)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto printout = LaidOut(c.paragraph);
        EXPECT_EQ(TextsOfAllPages(*printout), c.lines);
        ExpectEveryCharacterOnce(*printout);
    }
}

TEST_F(PrintCore, LineFeedsMakeParagraphsAndEmptyLines)
{
    struct Case
    {
        const char* note;
        std::vector<Placed> lines;
    };
    // Tops start at the margin, 57, and go down by 18. A line feed at the very start uses up the
    // first row without producing a line, so \"\\nHello\" puts its text at 75 and \"\\n\" alone
    // gives no lines. A line feed at the end adds no line either, while an empty paragraph in the
    // middle is kept as an empty line.
    const Case cases[] = {
        {"Hello", {{"Hello", 57}}},
        {"Hello\n", {{"Hello", 57}}},
        {"\nHello", {{"Hello", 75}}},
        {"\n", {}},
        {"\n\n", {{"", 75}}},
        {"", {}},
        {"a\n\nb", {{"a", 57}, {"", 75}, {"b", 93}}},
        {"a\nb\n", {{"a", 57}, {"b", 75}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "note \"" << c.note << "\"");
        auto printout = LaidOut(c.note);
        EXPECT_EQ(printout->GetPageCount(), 1);
        EXPECT_EQ(LinesOf(*printout, 1), c.lines);
    }
}

TEST_F(PrintCore, PagesAreCountedBeforePrinting)
{
    struct Case
    {
        wxString note;
        int pages;
    };
    // A page holds 55 lines. Fifty-five lines fit with or without a closing line feed, the 56th
    // opens page two, and 200 lines need four pages because three hold 165.
    const Case cases[] = {
        {"Hello", 1},
        {Repeat("x\n", 54) + "x", 1},
        {Repeat("x\n", 55), 1},
        {Repeat("x\n", 55) + "x", 2},
        {Repeat("x\n", 200), 4},
        // The last line on the page is cut at its last character: the empty
        // rest makes no page of its own.
        {Repeat("x\n", 54) + Chars('a', 69), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.note.length() << " characters");
        editor->ChangeValue(c.note);
        ArveloPrintCore printout("Print", editor);
        printout.SetTextMeasure(TenPerCharacter);

        // Before preparation the printout knows of one page only.
        int minPage = 0, maxPage = 0, from = 0, to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        EXPECT_EQ(std::vector<int>({minPage, maxPage, from, to}), std::vector<int>({1, 1, 1, 1}));

        Prepare(printout, page.dc(), A4At96);
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        EXPECT_EQ(std::vector<int>({minPage, maxPage, from, to}),
                  std::vector<int>({1, c.pages, 1, c.pages}));
        // Pages are numbered from 1, so both neighbours of the valid range, 0 and the count plus
        // one, must be refused.
        EXPECT_FALSE(printout.HasPage(0));
        for (int n = 1; n <= c.pages; ++n)
        {
            EXPECT_TRUE(printout.HasPage(n)) << n;
            EXPECT_FALSE(printout.GetPageLines(n).empty()) << n;
        }
        EXPECT_FALSE(printout.HasPage(c.pages + 1));
        ExpectEveryCharacterOnce(printout);
    }
}

TEST_F(PrintCore, EachPageStartsWhereThePreviousEnded)
{
    // Fifty short lines, then a paragraph of 20 wrapped lines that fills page
    // one and goes on at the top of page two.
    const wxString paragraph = Repeat("abcdefghi ", 120);
    const wxString note = Repeat("x\n", 50) + paragraph + "\nend";
    auto printout = LaidOut(note);
    ASSERT_EQ(printout->GetPageCount(), 2);

    const std::vector<ArveloPrintLine>& first = printout->GetPageLines(1);
    const std::vector<ArveloPrintLine>& second = printout->GetPageLines(2);
    ASSERT_EQ(first.size(), 55u);
    ASSERT_EQ(second.size(), 16u);
    // The page break falls inside a paragraph, so there is no line feed to skip and the two lines
    // must meet exactly.
    EXPECT_EQ(second.front().first, first.back().first + first.back().length);
    EXPECT_EQ(second.front().position, wxPoint(57, 57));
    EXPECT_EQ(printout->GetLineText(second.front()), Repeat("abcdefghi ", 6));
    EXPECT_EQ(printout->GetLineText(second.back()), "end");
    ExpectEveryCharacterOnce(*printout);

    // The pages hold the same lines, in the same order, as one endless page.
    auto endless = LaidOut(note, Paper{96, 600, 210, 100000});
    ASSERT_EQ(endless->GetPageCount(), 1);
    EXPECT_EQ(TextsOfAllPages(*printout), TextsOfAllPages(*endless));
}

TEST_F(PrintCore, WrapsAsThePrinterMeasuresWhateverTheDeviceAndItsZoom)
{
    editor->ChangeValue(
        wxString::FromUTF8(ReadFileBytes(wxString(ARVELO_TEST_DATA) + "/print-long-note.txt")) +
        Repeat("The quick brown fox jumps over the lazy dog. ", 40) + "\n" + Chars('w', 400));
    // A preview at its smallest zoom, at 70 % and at 200 %: a screen device
    // measures hinted text differently at each size.
    std::vector<std::vector<wxString>> layouts;
    for (const wxSize size : {wxSize(60, 85), wxSize(555, 785), wxSize(1587, 2245)})
    {
        PageDC device(size);
        // No measure is set here, unlike in LaidOut, so the lines come from the printout's own
        // text measure. That is what has to be independent of the device's size.
        ArveloPrintCore printout("Print", editor);
        Prepare(printout, device.dc(), A4At96);
        ASSERT_TRUE(printout.OnPrintPage(1));
        ExpectEveryCharacterOnce(printout);
        layouts.push_back(TextsOfAllPages(printout));
    }
    EXPECT_EQ(layouts[0], layouts[1]);
    EXPECT_EQ(layouts[1], layouts[2]);

    // Every line but its last character fits the printer's measure; a line cut
    // inside a word does not.
    ArveloPrintCore printout("Print", editor);
    Prepare(printout, page.dc(), A4At96);
    // Measures with the twelve point font that the printout draws in, so these widths can be
    // compared with its line breaks.
    ArveloTextMeasure measure(
        wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    size_t checked = 0;
    for (int n = 1; n <= printout.GetPageCount(); ++n)
        for (const ArveloPrintLine& line : printout.GetPageLines(n))
        {
            const wxString text = printout.GetLineText(line);
            // An empty line, such as a blank paragraph, has no last character to leave off.
            if (text.empty())
                continue;
            ++checked;
            EXPECT_LE(measure.Width(text.Left(text.length() - 1)), printout.GetUsableWidth())
                << text.utf8_str().data();
            const size_t next = line.first + line.length;
            // A line was cut inside a word if it does not end in a space and the note goes on
            // after it with something other than a line feed. Such a line must overflow, because
            // the cut comes after the character that no longer fitted.
            const bool cutInAWord = !text.EndsWith(" ") && next < printout.GetNoteText().length() &&
                                    printout.GetNoteText()[next] != '\n';
            if (cutInAWord)
            {
                EXPECT_GT(measure.Width(text), printout.GetUsableWidth()) << text.utf8_str().data();
            }
        }
    // Guards against a pass without evidence, should the note be missing or the loop find few
    // lines.
    EXPECT_GT(checked, 100u);
}

TEST_F(PrintCore, PrintsInATwelvePointFontWithoutBackgroundAtTheScaleOfThePage)
{
    editor->ChangeValue("Hello");
    ArveloPrintCore printout("Print", editor);
    wxMemoryDC& dc = page.dc();
    // An origin other than zero is set beforehand so that the check for (0, 0) below proves that
    // printing resets it.
    dc.SetDeviceOrigin(5, 7);
    Prepare(printout, dc, A4At96);
    ASSERT_TRUE(printout.OnPrintPage(1));

    const wxFont font = dc.GetFont();
    EXPECT_EQ(font.GetPointSize(), 12);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(font.GetUnderlined());
    EXPECT_EQ(dc.GetBackgroundMode(), wxBRUSHSTYLE_TRANSPARENT);
    EXPECT_EQ(dc.GetDeviceOrigin(), wxPoint(0, 0));

    int pageWidth = 0, pageHeight = 0;
    printout.GetPageSizePixels(&pageWidth, &pageHeight);
    double scaleX = 0, scaleY = 0;
    dc.GetUserScale(&scaleX, &scaleY);
    // The device's width over the page's pixel width, times the scale: 840 / 4960 * 6.25 is about
    // 1.058. The same factor is expected on both axes, so the text is not distorted.
    const float expected = static_cast<float>(840.0 / pageWidth * 6.25);
    EXPECT_FLOAT_EQ(static_cast<float>(scaleX), expected);
    EXPECT_FLOAT_EQ(static_cast<float>(scaleY), expected);
    EXPECT_TRUE(page.HasInk());
}

TEST_F(PrintCore, APageIsDrawnOnlyWhenItExistsAndThereIsADeviceContext)
{
    editor->ChangeValue("Hello");
    ArveloPrintCore printout("Print", editor);
    SetPaper(printout, A4At96);
    // Without a device context both calls report failure, although the paper is already known.
    EXPECT_FALSE(printout.OnPrintPage(1));
    EXPECT_FALSE(printout.OnBeginDocument(1, 1));
    EXPECT_FALSE(page.HasInk());

    printout.SetDC(&page.dc());
    printout.OnPreparePrinting();
    EXPECT_TRUE(printout.OnBeginDocument(1, 1));
    // A page past the end is reported as a success but draws nothing. It is tried before page 1
    // because ink, once drawn, stays on the bitmap and would hide a stray mark.
    EXPECT_TRUE(printout.OnPrintPage(2));
    EXPECT_FALSE(page.HasInk());
    EXPECT_TRUE(printout.OnPrintPage(1));
    EXPECT_TRUE(page.HasInk());
}

TEST_F(PrintCore, KeepsTheNoteAsItWasWhenCreated)
{
    editor->ChangeValue("first line\nsecond line");
    ArveloPrintCore printout("C:/notes/today.xml", editor);
    editor->ChangeValue("changed afterwards");
    EXPECT_EQ(printout.GetNoteText(), "first line\nsecond line");
    EXPECT_EQ(printout.GetTitle(), "C:/notes/today.xml");
}

TEST_F(PrintCore, AZoomedPreviewKeepsTheMetricsAndTheLines)
{
    editor->ChangeValue(Repeat("The quick brown fox jumps over the lazy dog. ", 200));
    ArveloPrintCore printout("Print", editor);
    Prepare(printout, page.dc(), A4At96);
    const int pages = printout.GetPageCount();
    ASSERT_GT(pages, 1);
    std::vector<wxString> before = TextsOfAllPages(printout);

    // The same page drawn four times smaller: another scale, same lines.
    PageDC zoomed(wxSize(210, 297));
    printout.SetDC(&zoomed.dc());
    // A resolution changed after preparation must not reach the metrics: at 120 the margin would
    // become 71 and the scale 5. The expected values below still use 57 and 6.25.
    printout.SetPPIScreen(120, 120);
    for (int n = 1; n <= pages; ++n)
        ASSERT_TRUE(printout.OnPrintPage(n));
    EXPECT_EQ(printout.GetMargin(), 57);
    EXPECT_EQ(printout.GetPageCount(), pages);
    EXPECT_EQ(TextsOfAllPages(printout), before);
    double scaleX = 0, scaleY = 0;
    zoomed.dc().GetUserScale(&scaleX, &scaleY);
    int pageWidth = 0, pageHeight = 0;
    printout.GetPageSizePixels(&pageWidth, &pageHeight);
    EXPECT_FLOAT_EQ(static_cast<float>(scaleX), static_cast<float>(210.0 / pageWidth * 6.25));
}

TEST_F(PrintCore, MetricsComeFromTheFirstPageWhenPrintingWasNotPrepared)
{
    editor->ChangeValue(Repeat("x\n", 100));
    ArveloPrintCore printout("Print", editor);
    printout.SetTextMeasure(TenPerCharacter);
    SetPaper(printout, A4At120);
    printout.SetDC(&page.dc());
    // Drawing the first page works out the metrics and pages if OnPreparePrinting has not run. At
    // 120 dots per inch the 100 lines split into 69 and 31.
    ASSERT_TRUE(printout.OnPrintPage(1));
    EXPECT_EQ(printout.GetMargin(), 71);
    EXPECT_EQ(printout.GetPageLines(1).size(), 69u);
    EXPECT_EQ(printout.GetPageCount(), 2);

    SetPaper(printout, A4At96);
    // The first layout stays in force for later pages even though the paper has changed; otherwise
    // page two could repeat or skip lines of page one.
    ASSERT_TRUE(printout.OnPrintPage(2));
    EXPECT_EQ(printout.GetMargin(), 71);

    // A new print job prepares again, on the paper it now has.
    printout.OnPreparePrinting();
    EXPECT_EQ(printout.GetMargin(), 57);
    EXPECT_EQ(printout.GetPageLines(1).size(), 55u);
}
