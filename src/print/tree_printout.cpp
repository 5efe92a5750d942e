/*
 * Sets a tree of labelled nodes on paper: layout turns the nodes into pages of positioned lines,
 * and printing a page replays its lines. The constructor fills m_entries; LayoutTree walks them,
 * AddWrapped breaks their text to the width and AddLine puts each piece at m_y, opening a page
 * when one is full. The margin and usable size must be computed before LayoutTree runs. Line
 * breaks rest on the printer's widths, not on the device drawn on.
 */
#include "print/tree_printout.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/font.h>

#include "print/text_measure.h"
#include "storage/notes_document.h"

namespace
{
// The note's font and line; headings above it, the first two levels larger.
constexpr int NotePoints = 12;
constexpr int NoteLineHeight = 18;
constexpr int HeadingLevels = 3;
constexpr int HeadingPoints[HeadingLevels] = {18, 15, 12};
constexpr int HeadingLineHeights[HeadingLevels] = {28, 23, 18};
// Room above a heading, and the indent of each level.
constexpr int HeadingGap = 8;
constexpr int IndentPerLevel = 20;
// A break further back than this would leave too short a line: the word is cut.
constexpr size_t WordBreakReach = 20;

int Level(int heading)
{
    // Deeper levels share the last heading style: depth 7 gives index 2.
    return std::clamp(heading, 0, HeadingLevels - 1);
}

wxFont LineFont(int heading)
{
    if (heading < 0)
        return wxFont(NotePoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    return wxFont(HeadingPoints[Level(heading)], wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                  wxFONTWEIGHT_BOLD);
}

int LineHeight(int heading)
{
    return heading < 0 ? NoteLineHeight : HeadingLineHeights[Level(heading)];
}
} // namespace

ArveloTreePrintout::ArveloTreePrintout(const wxString& title, const NotesDocument& document,
                                       bool pageBreakPerTopLevel)
    : ArveloPrintCore(title, nullptr), m_pageBreaks(pageBreakPerTopLevel), m_treeLaidOut(false),
      m_y(0)
{
    // Labels and notes are copied into the entries, so layout and drawing never go back to the
    // document.
    document.ForEach([this](std::size_t depth, const wxString& label, const NoteText* note) {
        m_entries.push_back(
            Entry{depth, label, note ? wxString::FromUTF8(note->Utf8()) : wxString()});
    });
}

ArveloTreePrintout::~ArveloTreePrintout() = default;

void ArveloTreePrintout::OnPreparePrinting()
{
    // The base call comes first: it computes the metrics that LayoutTree reads.
    ArveloPrintCore::OnPreparePrinting();
    LayoutTree();
}

bool ArveloTreePrintout::HasPage(int page)
{
    return page >= 1 && page <= GetTreePageCount();
}

void ArveloTreePrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = 1;
    *maxPage = GetTreePageCount();
    *pageFrom = 1;
    *pageTo = GetTreePageCount();
}

bool ArveloTreePrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    // A page asked for before OnPreparePrinting has run is laid out here, once.
    if (!m_treeLaidOut)
    {
        ComputeMetrics();
        LayoutTree();
    }
    SetupDC(dc);
    for (const ArveloTreePrintLine& line : GetTreePageLines(page))
    {
        // Empty lines took their height during layout and have nothing to draw.
        if (line.text.empty())
            continue;
        dc->SetFont(LineFont(line.heading));
        dc->DrawText(line.text, line.position);
    }
    return true;
}

const std::vector<ArveloTreePrintLine>& ArveloTreePrintout::GetTreePageLines(int page) const
{
    static const std::vector<ArveloTreePrintLine> none;
    if (page < 1 || static_cast<size_t>(page) > m_pages.size())
        return none;
    return m_pages[static_cast<size_t>(page) - 1];
}

void ArveloTreePrintout::LayoutTree()
{
    m_pages.clear();
    NewPage();
    bool first = true;
    for (const Entry& entry : m_entries)
    {
        // The first entry needs no break, as its page was just opened. The gap is also dropped at
        // the top of a page.
        if (entry.depth == 0 && m_pageBreaks && !first)
            NewPage();
        else if (!first && m_y > GetMargin())
            m_y += HeadingGap;
        first = false;
        // The indent stops growing at depth 10, that is at 200 units, so deep nodes keep some
        // width.
        const int indent =
            static_cast<int>(std::min<std::size_t>(entry.depth, 10)) * IndentPerLevel;
        AddWrapped(entry.label, static_cast<int>(entry.depth), indent);
        wxString note = entry.note;
        note.Replace("\r\n", "\n");
        while (note.EndsWith("\n"))
            note.RemoveLast();
        if (note.empty())
            continue;
        size_t start = 0;
        // The bound is inclusive so that blank lines inside a note survive: "a\n\nb" gives "a", ""
        // and "b".
        while (start <= note.length())
        {
            size_t end = note.find('\n', start);
            if (end == wxString::npos)
                end = note.length();
            AddWrapped(note.Mid(start, end - start), -1, indent);
            start = end + 1;
        }
    }
    m_treeLaidOut = true;
}

void ArveloTreePrintout::AddWrapped(const wxString& text, int heading, int indent)
{
    const int width = std::max(GetUsableWidth() - indent, 1);
    wxString rest = text;
    // A single character is placed even when too wide, so the loop always ends.
    while (Width(rest, heading) > width && rest.length() > 1)
    {
        size_t fit = 1;
        while (fit < rest.length() && Width(rest.Left(fit + 1), heading) <= width)
            ++fit;
        // One character beyond the fit is searched, so a space right after the last fitting word
        // counts: with "hello world" and fit 5, space is 5 and the cut 6. With fit 30 and the last
        // space at 10, the word is cut at 30.
        const size_t space = rest.Left(fit + 1).find_last_of(' ');
        const size_t cut = (space != wxString::npos && space > 0 && fit - space < WordBreakReach)
                               ? space + 1
                               : fit;
        AddLine(rest.Left(cut), heading, indent);
        rest = rest.Mid(cut);
    }
    AddLine(rest, heading, indent);
}

void ArveloTreePrintout::AddLine(const wxString& text, int heading, int indent)
{
    const int height = LineHeight(heading);
    // The second test keeps a line taller than the page from opening one empty page after another.
    if (m_y + height > GetMargin() + GetUsableHeight() && m_y > GetMargin())
        NewPage();
    m_pages.back().push_back(
        ArveloTreePrintLine{text, heading, wxPoint(GetMargin() + indent, m_y)});
    m_y += height;
}

void ArveloTreePrintout::NewPage()
{
    m_pages.emplace_back();
    m_y = GetMargin();
}

int ArveloTreePrintout::Width(const wxString& text, int heading)
{
    // Slots 0 to 2 hold the heading fonts, slot 3 the note font; each measure is built on first
    // use and kept.
    const size_t slot = static_cast<size_t>(heading < 0 ? HeadingLevels : Level(heading));
    if (m_measures.size() <= slot)
        m_measures.resize(HeadingLevels + 1);
    if (!m_measures[slot])
        m_measures[slot] = std::make_unique<ArveloTextMeasure>(LineFont(heading));
    return m_measures[slot]->Width(text);
}
