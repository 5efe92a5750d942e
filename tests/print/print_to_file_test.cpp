// A real print: the printout goes through the toolkit's PostScript printer
// into a file, which ghostscript and poppler read back as text.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/cmndata.h>
#include <wx/filefn.h>
#include <wx/generic/printps.h>
#include <wx/tokenzr.h>

#include "app/main_frame.h"
#include "print/print_core.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"

namespace
{
int RunTool(const wxString& command)
{
    return std::system(command.utf8_str().data());
}

/// The lines of one page that show any ink, trimmed.
std::vector<wxString> InkedLines(const wxString& page)
{
    std::vector<wxString> lines;
    wxStringTokenizer tokens(page, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens())
    {
        wxString line = tokens.GetNextToken();
        line.Trim(true).Trim(false);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<wxString> InkedLines(const ArveloPrintCore& printout, int page)
{
    std::vector<wxString> lines;
    for (const ArveloPrintLine& line : printout.GetPageLines(page))
    {
        wxString text = printout.GetLineText(line);
        text.Trim(true).Trim(false);
        if (!text.empty())
            lines.push_back(text);
    }
    return lines;
}

/// The pages of a text file written by pdftotext, which ends every page with a form feed.
std::vector<wxString> Pages(const wxString& text)
{
    std::vector<wxString> pages;
    wxStringTokenizer tokens(text, "\f", wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens())
        pages.push_back(tokens.GetNextToken());
    if (!pages.empty() && InkedLines(pages.back()).empty())
        pages.pop_back();
    return pages;
}
} // namespace

using PrintToFile = FrameTest;

TEST_F(PrintToFile, EveryLineOfALongNoteIsPrintedInOrderOnItsPage)
{
    const wxString note =
        wxString::FromUTF8(ReadFileBytes(wxString(ARVELO_TEST_DATA) + "/print-long-note.txt"));
    ASSERT_FALSE(note.empty());
    editor->ChangeValue(note);
    ArveloPrintCore printout("Print", editor);

    const wxString postScript = ScratchPath("long-note.ps");
    const wxString pdf = ScratchPath("long-note.pdf");
    const wxString text = ScratchPath("long-note.txt");
    wxPrintData data;
    data.SetPaperId(wxPAPER_A4);
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(postScript);
    wxPrintDialogData dialogData(data);
    // All pages, as the print dialog offers them.
    dialogData.SetFromPage(1);
    dialogData.SetToPage(9999);
    wxPostScriptPrinter printer(&dialogData);
    ASSERT_TRUE(printer.Print(frame, &printout, false));
    PumpEvents();

    const int pages = printout.GetPageCount();
    ASSERT_GE(pages, 3);
    // The long paragraph fills the first page and goes on at the top of the second.
    const ArveloPrintLine& lastOfFirst = printout.GetPageLines(1).back();
    EXPECT_EQ(printout.GetPageLines(2).front().first, lastOfFirst.first + lastOfFirst.length);
    ASSERT_TRUE(wxFileExists(postScript));
    ASSERT_EQ(RunTool("ps2pdf '" + postScript + "' '" + pdf + "'"), 0);
    ASSERT_EQ(RunTool("pdftotext -enc UTF-8 '" + pdf + "' '" + text + "'"), 0);
    const std::vector<wxString> printed = Pages(wxString::FromUTF8(ReadFileBytes(text)));
    ASSERT_EQ(printed.size(), static_cast<size_t>(pages));

    wxString allPrinted;
    for (int page = 1; page <= pages; ++page)
    {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const std::vector<wxString> lines = InkedLines(printed[static_cast<size_t>(page) - 1]);
        EXPECT_EQ(lines, InkedLines(printout, page));
        for (const wxString& line : lines)
            allPrinted += line;
    }

    // Nothing of the note is lost or printed twice: the printed characters,
    // read in order, are the note's without its line breaks and blanks.
    wxString expected = note;
    for (const char* gap : {"\n", " "})
    {
        expected.Replace(gap, "");
        allPrinted.Replace(gap, "");
    }
    EXPECT_EQ(allPrinted, expected);
}
