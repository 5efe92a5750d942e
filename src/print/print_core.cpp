#include "print/print_core.h"

#include <climits>
#include <cmath>

#include <gtk/gtk.h>

#include <wx/dc.h>
#include <wx/font.h>

#include "print/text_measure.h"
#include "workspace/text_ctrl.h"

namespace
{
// Deliberately 25.1, not the true 25.4: the printout's margins and wrapping
// have always been laid out with it, and a printed note keeps its pages.
constexpr double MillimetresPerInch = 25.1;
constexpr int MarginMM = 15;
constexpr int LineHeight = 18;
constexpr int FontPoints = 12;
// A break at a space further back than this would leave too short a line:
// the word is cut instead.
constexpr size_t WordBreakReach = 20;
constexpr size_t NoSpace = static_cast<size_t>(-1);

// Casting a non-finite or out-of-range double to int is undefined; the
// framework's values are trusted, but not that far.
int TruncateToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

double Ratio(double numerator, double denominator)
{
    return denominator > 0 ? numerator / denominator : 0.0;
}

// The preview takes the paper's millimetres rounded down, the GTK printer
// rounded to the nearest (215.9 mm: 215 against 216); from the page's pixels
// at the printer's resolution both give the same.
int PageMillimetres(int pixels, int pixelsPerInch, int framework)
{
    if (pixels <= 0 || pixelsPerInch <= 0)
        return framework;
    return static_cast<int>(std::lround(pixels * 25.4 / pixelsPerInch));
}

wxFont PrintFont()
{
    return wxFont(FontPoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                  wxEmptyString, wxFONTENCODING_DEFAULT);
}

gboolean ClearMargins(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    GtkPageSetup* setup = GTK_PAGE_SETUP(g_value_get_object(&values[3]));
    gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);
    return TRUE;
}

// Before each page GTK moves the origin into the page setup's margins, and
// the toolkit's printer device moves it back to the paper's corner by the
// left and top margin. In landscape GTK takes the bottom margin as the left
// one, so the page came out shifted by their difference (8 mm on A4). Every
// printed page gets a page setup without margins: both moves are nothing, in
// every orientation, and the margins stay the printout's own.
void PrintFromThePapersCorner()
{
    static const bool installed = [] {
        const gpointer operations = g_type_class_ref(GTK_TYPE_PRINT_OPERATION);
        const guint signal = g_signal_lookup("request-page-setup", GTK_TYPE_PRINT_OPERATION);
        if (signal != 0)
            g_signal_add_emission_hook(signal, 0, ClearMargins, nullptr, nullptr);
        return operations != nullptr && signal != 0;
    }();
    (void)installed;
}
} // namespace

ArveloPrintCore::ArveloPrintCore(const wxString& title, ArveloTextCtrl* editor)
    : wxPrintout(title), m_editor(editor), m_noteText(editor ? editor->GetValue() : wxString()),
      m_position(0), m_ppiScreenX(0), m_ppiScreenY(0), m_ppiPrinterX(0), m_ppiPrinterY(0),
      m_pageWidthPixels(0), m_pageHeightPixels(0), m_pageWidthMM(0), m_pageHeightMM(0),
      m_usableWidth(0), m_usableHeight(0), m_margin(0), m_line(0), m_pageCount(1),
      m_lineHeight(LineHeight), m_scale(1.0f), m_unitsPerMM(0.0f), m_metricsReady(false),
      m_laidOut(false)
{
}

ArveloPrintCore::~ArveloPrintCore() = default;

bool ArveloPrintCore::OnBeginDocument(int startPage, int endPage)
{
    if (!GetDC())
        return false;
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

void ArveloPrintCore::OnPreparePrinting()
{
    PrintFromThePapersCorner();
    // Every print job prepares afresh: printing again from a preview may use
    // another printer or paper.
    ComputeMetrics();
    m_metricsReady = true;
    LayoutPages();
}

bool ArveloPrintCore::HasPage(int page)
{
    return page >= 1 && page <= m_pageCount;
}

void ArveloPrintCore::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = 1;
    *maxPage = m_pageCount;
    *pageFrom = 1;
    *pageTo = m_pageCount;
}

bool ArveloPrintCore::OnPrintPage(int page)
{
    if (!m_metricsReady)
    {
        ComputeMetrics();
        m_metricsReady = true;
    }
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    SetupDC(dc);
    if (!m_laidOut)
        LayoutPages();
    DrawPage(dc, page);
    return true;
}

const std::vector<ArveloPrintLine>& ArveloPrintCore::GetPageLines(int page) const
{
    static const std::vector<ArveloPrintLine> none;
    if (page < 1 || static_cast<size_t>(page) > m_pages.size())
        return none;
    return m_pages[static_cast<size_t>(page) - 1];
}

wxString ArveloPrintCore::GetLineText(const ArveloPrintLine& line) const
{
    return m_noteText.Mid(line.first, line.length);
}

void ArveloPrintCore::ComputeMetrics()
{
    GetPPIScreen(&m_ppiScreenX, &m_ppiScreenY);
    GetPPIPrinter(&m_ppiPrinterX, &m_ppiPrinterY);
    GetPageSizePixels(&m_pageWidthPixels, &m_pageHeightPixels);
    GetPageSizeMM(&m_pageWidthMM, &m_pageHeightMM);
    m_pageWidthMM = PageMillimetres(m_pageWidthPixels, m_ppiPrinterX, m_pageWidthMM);
    m_pageHeightMM = PageMillimetres(m_pageHeightPixels, m_ppiPrinterY, m_pageHeightMM);

    m_scale = static_cast<float>(Ratio(m_ppiPrinterX, m_ppiScreenX));
    m_unitsPerMM =
        static_cast<float>(Ratio(m_ppiPrinterX, static_cast<double>(m_scale) * MillimetresPerInch));
    const double unitsPerMM = m_unitsPerMM;
    m_margin = TruncateToInt(unitsPerMM * MarginMM);
    m_usableWidth = TruncateToInt(m_pageWidthMM * unitsPerMM - 2.0 * m_margin);
    m_usableHeight = TruncateToInt(m_pageHeightMM * unitsPerMM - 2.0 * m_margin);
    m_lineHeight = LineHeight;
}

void ArveloPrintCore::SetupFont(wxDC* dc)
{
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetFont(PrintFont());
}

void ArveloPrintCore::SetupDC(wxDC* dc)
{
    // One logical unit is one screen pixel: on paper w is the page width and
    // the scale is m_scale; a preview bitmap shrinks the page with it.
    int width = 0;
    int height = 0;
    dc->GetSize(&width, &height);
    const double shrink =
        m_pageWidthPixels > 0 ? static_cast<double>(width) / m_pageWidthPixels : 1.0;
    float userScale = static_cast<float>(shrink * static_cast<double>(m_scale));
    if (!std::isfinite(userScale) || !(userScale > 0.0f))
        userScale = 1.0f;
    dc->SetUserScale(userScale, userScale);
    dc->SetDeviceOrigin(0, 0);
    SetupFont(dc);
}

void ArveloPrintCore::LayoutPages()
{
    m_pages.clear();
    m_position = 0;
    do
    {
        m_pages.emplace_back();
        LayoutText();
    } while (m_position < m_noteText.length());
    m_pageCount = static_cast<int>(m_pages.size());
    m_laidOut = true;
}

void ArveloPrintCore::LayoutText()
{
    m_line = 0;
    const size_t length = m_noteText.length();
    if (length == 0)
        return;
    if (m_position == 0 && m_noteText[0] == '\n')
    {
        // The note opens with an empty line.
        m_position = 1;
        m_line = 1;
    }
    for (size_t i = m_position; i < length; ++i)
    {
        if (m_noteText[i] == '\n' && !LayoutParagraph(i))
            return;
    }
    if (m_noteText[length - 1] != '\n')
        LayoutParagraph(length);
}

bool ArveloPrintCore::LayoutParagraph(size_t end)
{
    size_t start = m_position;
    if (Measure(start, end) > m_usableWidth)
    {
        size_t space = NoSpace;
        for (size_t i = start; i < end; ++i)
        {
            if (m_noteText[i] == ' ')
                space = i;
            if (Measure(start, i + 1) <= m_usableWidth)
                continue;
            const size_t breakAt = (space != NoSpace && i - space < WordBreakReach) ? space : i;
            const bool full = PlaceLine(start, breakAt + 1);
            start = breakAt + 1;
            i = breakAt;
            space = NoSpace;
            if (full)
            {
                // The rest of the paragraph opens the next page; a rest with
                // no characters left would only make an empty line there.
                m_position = start < end ? start : end + 1;
                m_line = 0;
                return false;
            }
            ++m_line;
        }
    }
    const bool full = PlaceLine(start, end);
    m_position = end + 1;
    if (full)
    {
        m_line = 0;
        return false;
    }
    ++m_line;
    return true;
}

bool ArveloPrintCore::PlaceLine(size_t first, size_t stop)
{
    const int y = m_margin + m_line * m_lineHeight;
    m_pages.back().push_back(ArveloPrintLine{first, stop - first, wxPoint(m_margin, y)});
    // The page is full once a line has been placed whose top lies below the
    // usable height.
    return y > m_usableHeight;
}

int ArveloPrintCore::Measure(size_t first, size_t stop)
{
    const wxString text = m_noteText.Mid(first, stop - first);
    if (m_measure)
        return m_measure(text);
    if (!m_printerMeasure)
        m_printerMeasure = std::make_unique<ArveloTextMeasure>(PrintFont());
    return m_printerMeasure->Width(text);
}

void ArveloPrintCore::DrawPage(wxDC* dc, int page) const
{
    for (const ArveloPrintLine& line : GetPageLines(page))
    {
        if (line.length > 0)
            dc->DrawText(GetLineText(line), line.position);
    }
}
