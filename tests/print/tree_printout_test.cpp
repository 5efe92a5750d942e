// Print tree and Preview tree: the pages laid out for a small tree, the same
// pages printed to a file, and the commands in the window.

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/generic/printps.h>
#include <wx/print.h>
#include <wx/tokenzr.h>

#include "app/main_frame.h"
#include "print/tree_printout.h"
#include "storage/notes_document.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "workspace/tree_ctrl.h"

namespace
{
// A printed line cut down to what the tests compare: its text and its depth as a heading, from 0
// at the top level, with -1 for a line of a note. Positions are checked on their own, so the
// expected tables need no layout numbers.
struct Row
{
    wxString text;
    int heading;
    bool operator==(const Row& other) const
    {
        return text == other.text && heading == other.heading;
    }
};

// Lets a failed comparison show its rows readably: the heading Roses one level down prints as
// "Roses"/1. It has to stay in the namespace of Row, where googletest looks it up by the
// argument's type.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "\"" << row.text.utf8_str().data() << "\"/" << row.heading;
}

std::vector<Row> RowsOf(const ArveloTreePrintout& printout, int page)
{
    std::vector<Row> rows;
    for (const ArveloTreePrintLine& line : printout.GetTreePageLines(page))
        rows.push_back({line.text, line.heading});
    return rows;
}

// Does by hand what a wxPrinter does before it prints: resolutions, page size and DC first, then
// OnPreparePrinting, which works from them. The tests ask for page counts and lines only after
// this. The DC is passed by pointer and must stay alive while the printout uses it.
void Prepare(ArveloTreePrintout& printout, wxDC& dc)
{
    // A4 at 600 dots per inch, a 96 dots-per-inch screen.
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(600, 600);
    printout.SetPageSizeMM(210, 297);
    // 210 mm / 25.4 * 600 is 4960.6 and 297 mm / 25.4 * 600 is 7015.7, both cut to whole dots.
    // Change these with the resolution or the paper size, or the page contradicts itself.
    printout.SetPageSizePixels(4960, 7015);
    printout.SetDC(&dc);
    printout.OnPreparePrinting();
}

/// The lines with ink on each page of a printed file, as pdftotext reads them.
std::vector<std::vector<wxString>> PrintedPages(const wxString& postScript)
{
    const wxString pdf = postScript + ".pdf";
    const wxString text = postScript + ".txt";
    std::vector<std::vector<wxString>> pages;
    // The second command runs only when the first succeeded. If either fails the result is empty,
    // which a caller sees as a wrong page count.
    if (std::system(("ps2pdf '" + postScript + "' '" + pdf + "'").utf8_str().data()) != 0 ||
        std::system(("pdftotext -enc UTF-8 '" + pdf + "' '" + text + "'").utf8_str().data()) != 0)
        return pages;
    // pdftotext ends a page with a form feed, so the pieces between form feeds are the pages.
    wxStringTokenizer sheets(wxString::FromUTF8(ReadFileBytes(text)), "\f", wxTOKEN_RET_EMPTY_ALL);
    while (sheets.HasMoreTokens())
    {
        std::vector<wxString> lines;
        wxStringTokenizer rows(sheets.GetNextToken(), "\n");
        while (rows.HasMoreTokens())
        {
            wxString line = rows.GetNextToken();
            // An indented heading can come out with leading spaces; only its words are compared.
            line.Trim(true).Trim(false);
            if (!line.empty())
                lines.push_back(line);
        }
        // The piece after the last form feed is empty and must not count as a page. A blank sheet
        // is dropped the same way, so the result numbers only pages with ink.
        if (!lines.empty())
            pages.push_back(lines);
    }
    return pages;
}

// The rows of each top-level node of the test document, in print order, a note right after its
// heading. The layout test and the printing test both compare with them.
const std::vector<Row> GardenRows = {
    {"Garden", 0},           {"Plans for spring.", -1}, {"Sow in April.", -1},         {"Roses", 1},
    {"Prune in March.", -1}, {"Climbers", 2},           {"Tie in the new shoots.", -1}};
const std::vector<Row> KitchenRows = {
    {"Kitchen", 0}, {"Recipes.", -1}, {"Bread", 1}, {"Flour, water, salt.", -1}};

class PrintTree : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // tree that was not loaded.
        ASSERT_TRUE(frame->OpenFile(wxString(ARVELO_TEST_DATA) + "/print-tree.xml"));
    }
};
} // namespace

TEST_F(PrintTree, HeadingsByDepthWithTheirNotesAndPageBreaksOnlyWhenAsked)
{
    const NotesDocument whole = frame->PrintedTree(ArveloMainFrame::ExportScope::WholeDocument);
    // Four pixels per millimetre of A4: 210 * 4 by 297 * 4. A memory DC needs a bitmap selected
    // before it can measure text.
    wxBitmap bitmap(840, 1188);
    wxMemoryDC dc(bitmap);

    ArveloTreePrintout together("Print", whole, false);
    Prepare(together, dc);
    ASSERT_EQ(together.GetTreePageCount(), 1);
    std::vector<Row> all = GardenRows;
    all.insert(all.end(), KitchenRows.begin(), KitchenRows.end());
    EXPECT_EQ(RowsOf(together, 1), all);

    // Deeper headings are indented further and take less room; a note lies
    // under its heading at the heading's indent.
    const auto& lines = together.GetTreePageLines(1);
    // Rows 0, 3 and 5 are Garden, Roses and Climbers, at depths 0, 1 and 2; row 4 is the note
    // under Roses.
    EXPECT_LT(lines[0].position.x, lines[3].position.x);
    EXPECT_LT(lines[3].position.x, lines[5].position.x);
    EXPECT_EQ(lines[4].position.x, lines[3].position.x);
    // The step from a heading down to its note stands for the heading's height: Garden's must
    // exceed that of Climbers.
    EXPECT_GT(lines[1].position.y - lines[0].position.y, lines[6].position.y - lines[5].position.y);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_GT(lines[i].position.y, lines[i - 1].position.y) << i;

    ArveloTreePrintout apart("Print", whole, true);
    Prepare(apart, dc);
    ASSERT_EQ(apart.GetTreePageCount(), 2);
    EXPECT_EQ(RowsOf(apart, 1), GardenRows);
    EXPECT_EQ(RowsOf(apart, 2), KitchenRows);
    // The second page starts again at the top margin instead of carrying on from the height the
    // first one reached.
    EXPECT_EQ(apart.GetTreePageLines(2).front().position.y, apart.GetMargin());
    dc.SelectObject(wxNullBitmap);
}

TEST_F(PrintTree, TheSelectedBranchStartsAtTheTopLevel)
{
    wxTreeItemIdValue cookie;
    const wxTreeItemId garden = tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId roses = tree->GetFirstChild(garden, cookie);
    // The branch is taken from the selection, so this must come before PrintedTree.
    Select(roses);
    const NotesDocument branch = frame->PrintedTree(ArveloMainFrame::ExportScope::SelectedBranch);
    wxBitmap bitmap(840, 1188);
    wxMemoryDC dc(bitmap);
    ArveloTreePrintout printout("Print", branch, true);
    Prepare(printout, dc);
    ASSERT_EQ(printout.GetTreePageCount(), 1);
    // Depths count from the selected node: Roses goes from 1 to 0 and Climbers from 2 to 1, and
    // nothing of Garden is left.
    EXPECT_EQ(RowsOf(printout, 1), (std::vector<Row>{{"Roses", 0},
                                                     {"Prune in March.", -1},
                                                     {"Climbers", 1},
                                                     {"Tie in the new shoots.", -1}}));
    dc.SelectObject(wxNullBitmap);
}

TEST_F(PrintTree, PrintedToAFileEachTopLevelNodeOnItsPage)
{
    const NotesDocument whole = frame->PrintedTree(ArveloMainFrame::ExportScope::WholeDocument);
    ArveloTreePrintout printout("Print", whole, true);
    const wxString postScript = ScratchPath("tree.ps");
    wxPrintData data;
    data.SetPaperId(wxPAPER_A4);
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(postScript);
    wxPrintDialogData dialogData(data);
    dialogData.SetFromPage(1);
    // An upper bound well past the last page, so the range cuts nothing off.
    dialogData.SetToPage(9999);
    wxPostScriptPrinter printer(&dialogData);
    // The last argument turns the print dialog off, which would otherwise wait for an answer.
    ASSERT_TRUE(printer.Print(frame, &printout, false));
    PumpEvents();
    ASSERT_TRUE(wxFileExists(postScript));

    const std::vector<std::vector<wxString>> pages = PrintedPages(postScript);
    ASSERT_EQ(pages.size(), 2u);
    for (size_t page = 0; page < pages.size(); ++page)
    {
        std::vector<wxString> expected;
        for (const Row& row : page == 0 ? GardenRows : KitchenRows)
            expected.push_back(row.text);
        EXPECT_EQ(pages[page], expected) << "page " << page + 1;
    }
}

TEST_F(PrintTree, TheCommandsAreOffWithNothingToPrint)
{
    for (int id : {ArveloMainFrame::ID_PRINT_TREE, ArveloMainFrame::ID_PREVIEW_TREE})
    {
        // A new update event starts out disabled, so this loop proves that a handler answers.
        // Without it the second loop would pass even if nothing handled the commands.
        wxUpdateUIEvent withNodes(id);
        frame->ProcessWindowEvent(withNodes);
        EXPECT_TRUE(withNodes.GetEnabled()) << id;
    }
    tree->Clear();
    for (int id : {ArveloMainFrame::ID_PRINT_TREE, ArveloMainFrame::ID_PREVIEW_TREE})
    {
        wxUpdateUIEvent empty(id);
        frame->ProcessWindowEvent(empty);
        EXPECT_FALSE(empty.GetEnabled()) << id;
    }
}
