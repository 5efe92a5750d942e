#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/prntbase.h>
#include <wx/string.h>

#include "print/print_core.h"

class NotesDocument;
class ArveloTextMeasure;

/// One line of a printed tree: a heading (level from 0) or a line of a note.
struct ArveloTreePrintLine
{
    wxString text;
    /// The heading level of a label, -1 for a line of a note.
    int heading;
    wxPoint position;
};

/// A branch or a whole document on paper: each node's label as a heading,
/// larger for the top levels and indented by depth, its note below it;
/// optionally each top-level node on a page of its own. Pages, margins and
/// the note's font are those of the note printout.
class ArveloTreePrintout : public ArveloPrintCore
{
public:
    ArveloTreePrintout(const wxString& title, const NotesDocument& document,
                       bool pageBreakPerTopLevel);
    ~ArveloTreePrintout() override;

    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

    int GetTreePageCount() const { return static_cast<int>(m_pages.size()); }
    /// The lines of a page (from 1); empty for a page that does not exist.
    const std::vector<ArveloTreePrintLine>& GetTreePageLines(int page) const;

private:
    struct Entry
    {
        std::size_t depth;
        wxString label;
        wxString note;
    };
    void LayoutTree();
    /// Wraps text to the width from indent on, each line added as a line of level heading.
    void AddWrapped(const wxString& text, int heading, int indent);
    void AddLine(const wxString& text, int heading, int indent);
    void NewPage();
    int Width(const wxString& text, int heading);

    std::vector<Entry> m_entries;
    bool m_pageBreaks;
    bool m_treeLaidOut;
    int m_y;
    std::vector<std::vector<ArveloTreePrintLine>> m_pages;
    std::vector<std::unique_ptr<ArveloTextMeasure>> m_measures;
};
