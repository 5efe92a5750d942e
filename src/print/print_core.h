#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/prntbase.h>
#include <wx/string.h>

class wxDC;
class ArveloTextCtrl;
class ArveloTextMeasure;

/// One line of a printed page: a run of the note's characters and where it is drawn.
struct ArveloPrintLine
{
    size_t first;
    size_t length;
    wxPoint position;
};

/// The note printout: the editor's text as left-aligned, word-wrapped lines in a
/// 12-point font, one logical unit being one screen pixel, on as many pages as
/// the text needs. Lines are measured as the printer measures them, whatever
/// device draws them, so a preview at any zoom shows the printed lines.
class ArveloPrintCore : public wxPrintout
{
public:
    /// Width of a text in logical units; replaces the printer's measure.
    using TextMeasure = std::function<int(const wxString& text)>;

    ArveloPrintCore(const wxString& title, ArveloTextCtrl* editor);
    ~ArveloPrintCore() override;

    bool OnBeginDocument(int startPage, int endPage) override;
    /// Computes the metrics and lays the whole note out into pages.
    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

    void SetTextMeasure(TextMeasure measure) { m_measure = std::move(measure); }

    const wxString& GetNoteText() const { return m_noteText; }
    int GetPageCount() const { return m_pageCount; }
    /// The lines of a page (from 1) as last laid out; empty for a page that does not exist.
    const std::vector<ArveloPrintLine>& GetPageLines(int page) const;
    wxString GetLineText(const ArveloPrintLine& line) const;

    float GetScale() const { return m_scale; }
    float GetUnitsPerMM() const { return m_unitsPerMM; }
    int GetMargin() const { return m_margin; }
    int GetUsableWidth() const { return m_usableWidth; }
    int GetUsableHeight() const { return m_usableHeight; }
    int GetLineHeight() const { return m_lineHeight; }

protected:
    /// The page's metrics for the device printed or previewed on.
    void ComputeMetrics();
    /// One logical unit a screen pixel on the device, the note's font set.
    void SetupDC(wxDC* dc);

private:
    void SetupFont(wxDC* dc);
    /// Lays the whole note out, page after page, each from where the last ended.
    void LayoutPages();
    /// Fills one page with the text from m_position on.
    void LayoutText();
    /// Wraps the paragraph from m_position to end; false once the page is full.
    bool LayoutParagraph(size_t end);
    /// Puts the characters first..stop-1 on line m_line; true when that filled the page.
    bool PlaceLine(size_t first, size_t stop);
    int Measure(size_t first, size_t stop);
    void DrawPage(wxDC* dc, int page) const;

    ArveloTextCtrl* m_editor;
    wxString m_noteText;
    size_t m_position;
    int m_ppiScreenX;
    int m_ppiScreenY;
    int m_ppiPrinterX;
    int m_ppiPrinterY;
    int m_pageWidthPixels;
    int m_pageHeightPixels;
    int m_pageWidthMM;
    int m_pageHeightMM;
    int m_usableWidth;
    int m_usableHeight;
    int m_margin;
    int m_line;
    int m_pageCount;
    int m_lineHeight;
    float m_scale;
    float m_unitsPerMM;
    bool m_metricsReady;
    bool m_laidOut;
    std::vector<std::vector<ArveloPrintLine>> m_pages;
    TextMeasure m_measure;
    std::unique_ptr<ArveloTextMeasure> m_printerMeasure;
};
