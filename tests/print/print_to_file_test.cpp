// A real print: the printout goes through the toolkit's PostScript printer,
// or through the GTK print dialog as a user prints to a PDF file, into a file
// that ghostscript and poppler read back as text.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/cmndata.h>
#include <wx/filefn.h>
#include <wx/generic/printps.h>
#include <wx/gtk/print.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/tokenzr.h>

#include "app/main_frame.h"
#include "print/print_core.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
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

wxString LongNote()
{
    return wxString::FromUTF8(ReadFileBytes(wxString(ARVELO_TEST_DATA) + "/print-long-note.txt"));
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
std::vector<wxString> PdfPages(const wxString& pdf)
{
    const wxString text = pdf + ".txt";
    if (RunTool("pdftotext -enc UTF-8 '" + pdf + "' '" + text + "'") != 0)
        return {};
    return Pages(wxString::FromUTF8(ReadFileBytes(text)));
}

/// Where the ink of all pages lies, in points from the paper's top left corner.
struct Ink
{
    double pageWidth = 0;
    double left = 1e9;
    double top = 1e9;
    double right = 0;
};

double Attribute(const wxString& element, const wxString& name)
{
    const int at = element.Find(" " + name + "=\"");
    double value = 0;
    if (at != wxNOT_FOUND)
        element.Mid(static_cast<size_t>(at) + name.length() + 3).BeforeFirst('"').ToCDouble(&value);
    return value;
}

Ink InkOf(const wxString& pdf)
{
    const wxString boxes = pdf + ".html";
    Ink ink;
    if (RunTool("pdftotext -bbox '" + pdf + "' '" + boxes + "'") != 0)
        return ink;
    wxStringTokenizer lines(wxString::FromUTF8(ReadFileBytes(boxes)), "\n");
    while (lines.HasMoreTokens())
    {
        const wxString line = lines.GetNextToken();
        if (line.Contains("<page "))
            ink.pageWidth = Attribute(line, "width");
        if (!line.Contains("<word "))
            continue;
        ink.left = std::min(ink.left, Attribute(line, "xMin"));
        ink.top = std::min(ink.top, Attribute(line, "yMin"));
        ink.right = std::max(ink.right, Attribute(line, "xMax"));
    }
    return ink;
}

// Presses Print in the GTK print dialog once it shows the file printer.
gboolean PressPrint(gpointer)
{
    const GType dialogType = g_type_from_name("GtkPrintUnixDialog");
    GList* windows = gtk_window_list_toplevels();
    bool pressed = false;
    for (GList* window = windows; window && !pressed; window = window->next)
    {
        if (!dialogType || !G_TYPE_CHECK_INSTANCE_TYPE(window->data, dialogType))
            continue;
        GObject* printer = nullptr;
        g_object_get(window->data, "selected-printer", &printer, nullptr);
        if (!printer)
            continue;
        gchar* name = nullptr;
        g_object_get(printer, "name", &name, nullptr);
        if (name && wxString::FromUTF8(name) == "Print to File")
        {
            gtk_dialog_response(GTK_DIALOG(window->data), GTK_RESPONSE_OK);
            pressed = true;
        }
        g_free(name);
        g_object_unref(printer);
    }
    g_list_free(windows);
    return pressed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}
} // namespace

using PrintToFile = FrameTest;

TEST_F(PrintToFile, EveryLineOfALongNoteIsPrintedInOrderOnItsPage)
{
    const wxString note = LongNote();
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

class PrintThroughTheDialog : public FrameTest
{
protected:
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
                preview->Close(true);
        GetTestApp().ReapDestroyed();
        FrameTest::TearDown();
    }

    /// Prints the note with the Print command to a PDF file, as a user does
    /// who picks the file printer in the print dialog.
    void PrintToPdf(wxPrintOrientation orientation, const wxString& pdf)
    {
        // Only the file printer: no print server to wait for.
        g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
        wxPrintData& data = *frame->GetPrintData();
        data.SetPaperId(wxPAPER_A4);
        data.SetOrientation(orientation);
        data.SetPrinterName("Print to File");
        auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
        ASSERT_NE(native, nullptr) << "not the GTK printing framework";
        GtkPrintSettings* settings = native->GetPrintConfig();
        const wxString uri = "file://" + pdf;
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.utf8_str());
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");

        // The GTK print dialog, which a user answers with Print.
        ShownForReal<wxPrintDialogBase> nativeDialog;
        const guint presser = g_timeout_add(50, PressPrint, nullptr);
        Command(wxID_PRINT);
        PumpEvents();
        // Only there when the dialog never showed the file printer.
        if (GSource* source = g_main_context_find_source_by_id(nullptr, presser))
            g_source_destroy(source);
    }

    /// The preview's printout after every page has been shown.
    ArveloPrintCore* Preview()
    {
        Command(wxID_PREVIEW);
        PumpEvents();
        wxPreviewFrame* frameOfPreview = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
                frameOfPreview = preview;
        if (!frameOfPreview || !frameOfPreview->GetControlBar())
            return nullptr;
        wxPrintPreviewBase* preview = frameOfPreview->GetControlBar()->GetPrintPreview();
        auto* shown = dynamic_cast<ArveloPrintCore*>(preview->GetPrintout());
        for (int page = 1; shown && page <= shown->GetPageCount(); ++page)
            EXPECT_TRUE(preview->RenderPage(page)) << page;
        return shown;
    }
};

TEST_F(PrintThroughTheDialog, ThePrintedPagesAreThePreviewsInBothOrientations)
{
    editor->ChangeValue(LongNote());
    struct Case
    {
        wxPrintOrientation orientation;
        const char* name;
    };
    for (const Case& c : {Case{wxPORTRAIT, "portrait"}, Case{wxLANDSCAPE, "landscape"}})
    {
        SCOPED_TRACE(c.name);
        const wxString pdf = ScratchPath(wxString(c.name) + ".pdf");
        PrintToPdf(c.orientation, pdf);
        ASSERT_TRUE(wxFileExists(pdf));
        ArveloPrintCore* preview = Preview();
        ASSERT_NE(preview, nullptr);

        // The same lines on the same pages.
        const std::vector<wxString> printed = PdfPages(pdf);
        ASSERT_GE(preview->GetPageCount(), 3);
        ASSERT_EQ(printed.size(), static_cast<size_t>(preview->GetPageCount()));
        for (int page = 1; page <= preview->GetPageCount(); ++page)
        {
            SCOPED_TRACE(testing::Message() << "page " << page);
            EXPECT_EQ(InkedLines(printed[static_cast<size_t>(page) - 1]),
                      InkedLines(*preview, page));
        }

        // The same margins: the text starts where the preview puts it, and no
        // line reaches into the right margin further than the one character
        // that a line cut inside a word ends with (at most an em, 12 points).
        int ppi = 0, unused = 0;
        preview->GetPPIScreen(&ppi, &unused);
        ASSERT_GT(ppi, 0);
        const double pointsPerUnit = 72.0 / ppi;
        const Ink ink = InkOf(pdf);
        EXPECT_NEAR(ink.pageWidth, c.orientation == wxLANDSCAPE ? 841.9 : 595.3, 1.0);
        EXPECT_NEAR(ink.left, preview->GetMargin() * pointsPerUnit, 1.5);
        EXPECT_NEAR(ink.top, preview->GetMargin() * pointsPerUnit, 1.5);
        EXPECT_LE(ink.right,
                  (preview->GetMargin() + preview->GetUsableWidth()) * pointsPerUnit + 12.0);

        for (wxWindow* window : wxTopLevelWindows)
            if (auto* frameOfPreview = dynamic_cast<wxPreviewFrame*>(window))
                frameOfPreview->Close(true);
        GetTestApp().ReapDestroyed();
    }
}
