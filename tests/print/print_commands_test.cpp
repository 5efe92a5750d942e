// Print setup, Print and Preview as the user reaches them from the File menu.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <wx/cmndata.h>
#include <wx/config.h>
#include <wx/generic/printps.h>
#include <wx/generic/prntdlgg.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include "app/main_frame.h"
#include "print/print_core.h"
#include "resources/resources.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
using PrintDialog = ExpectDialog<wxPrintDialogBase>;
using SetupDialog = ExpectDialog<wxPageSetupDialogBase>;

wxPreviewFrame* OpenPreviewFrame()
{
    for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node;
         node = node->GetNext())
    {
        // A closed frame stays in the list until it is really deleted, so frames on their way out
        // are skipped. Without that, a closed preview would still look open.
        auto* frame = dynamic_cast<wxPreviewFrame*>(node->GetData());
        if (frame && !frame->IsBeingDeleted())
            return frame;
    }
    return nullptr;
}

wxPrintPreviewBase* PreviewOf(wxPreviewFrame* frame)
{
    return frame->GetControlBar() ? frame->GetControlBar()->GetPrintPreview() : nullptr;
}

wxString Lines(int count)
{
    wxString text;
    for (int i = 1; i <= count; ++i)
        text += wxString::Format("Line %03d of the note\n", i);
    return text;
}

// Print data whose printer cannot be used, as on a system without printers:
// new print data made while this factory is in place is unusable.
class NoPrinterData : public wxPostScriptPrintNativeData
{
public:
    // wxPrintData::IsOk asks its native data, so this answer makes the print data as a whole
    // unusable.
    bool IsOk() const override { return false; }
};

class NoPrinterFactory : public wxNativePrintFactory
{
public:
    wxPrintNativeDataBase* CreatePrintNativeData() override { return new NoPrinterData; }
};

// A preview that cannot be shown, as when the printer's page cannot be set up.
class FailingPreview : public wxPostScriptPrintPreview
{
public:
    using wxPostScriptPrintPreview::wxPostScriptPrintPreview;
    bool IsOk() const override { return false; }
};

class FailingPreviewFactory : public wxNativePrintFactory
{
public:
    // Both overloads are replaced, so the preview fails whether the caller passes dialog data or
    // plain print data.
    wxPrintPreviewBase* CreatePrintPreview(wxPrintout* preview, wxPrintout* printout,
                                           wxPrintDialogData* data) override
    {
        return new FailingPreview(preview, printout, data);
    }
    wxPrintPreviewBase* CreatePrintPreview(wxPrintout* preview, wxPrintout* printout,
                                           wxPrintData* data) override
    {
        return new FailingPreview(preview, printout, data);
    }
};
} // namespace

// Adds to the frame fixture what the print tests share: finding and closing previews, and checks
// of their place and icon. Members that open a preview leave it open, and TearDown closes what a
// test did not.
class PrintCommands : public FrameTest
{
protected:
    void TearDown() override
    {
        // A test that an ASSERT cut short may leave its preview open. The preview is a child of
        // the main window, so it is closed and reaped before the base class takes that window
        // down. Close(true) cannot be vetoed, and a frame being deleted is no longer found, so the
        // loop ends.
        while (wxPreviewFrame* preview = OpenPreviewFrame())
        {
            preview->Close(true);
            GetTestApp().ReapDestroyed();
        }
        FrameTest::TearDown();
    }

    wxPaperSize Paper() const { return frame->GetPrintData()->GetPaperId(); }

    /// Moves and resizes the main window away from its start-up geometry, then previews.
    wxPreviewFrame* PreviewAfterMovingTheWindow()
    {
        Type("A note to preview");
        // Makes the current geometry differ from the start-up one, so that a preview sized after
        // the window as it is now would be noticed. Events are pumped before the command so that
        // the move has taken effect.
        frame->SetSize(120, 90, 1000, 760);
        PumpEvents();
        // A paper chosen here lets the caller check afterwards that previewing left the print data
        // alone.
        frame->GetPrintData()->SetPaperId(wxPAPER_A3);
        Command(wxID_PREVIEW);
        PumpEvents();
        wxPreviewFrame* preview = OpenPreviewFrame();
        // Records a failure but goes on, so the result may be null and callers assert on it before
        // use.
        EXPECT_TRUE(preview && preview->IsShown());
        return preview;
    }

    /// Runs Preview and returns what its window shows; null, with a failure, when no preview came.
    wxPrintPreviewBase* ShowPreview()
    {
        Command(wxID_PREVIEW);
        PumpEvents();
        wxPreviewFrame* frameOfPreview = OpenPreviewFrame();
        wxPrintPreviewBase* preview = frameOfPreview ? PreviewOf(frameOfPreview) : nullptr;
        if (!preview)
            ADD_FAILURE() << "no preview window";
        return preview;
    }

    void ExpectCentredOverTheWindow(wxPreviewFrame* preview) const
    {
        const wxRect own = preview->GetScreenRect();
        // CentreIn adds half of the difference in size to the window's corner: a preview 500 wide
        // over a window 1000 wide at x 120 belongs at 120 + 250 = 370. The tolerance of one pixel
        // below covers the halving of an odd difference.
        const wxRect centred = wxRect(own.GetSize()).CentreIn(frame->GetScreenRect());
        EXPECT_NEAR(own.x, centred.x, 1);
        EXPECT_NEAR(own.y, centred.y, 1);
    }

    static void ExpectTheApplicationIcon(wxPreviewFrame* preview)
    {
        const wxIconBundle& icons = preview->GetIcons();
        const wxIconBundle expected = ArveloIconBundle();
        // Leaves this helper and not the test, so the test goes on after a mismatch. The icons are
        // compared by number and by size, not by their pixels.
        ASSERT_EQ(icons.GetIconCount(), expected.GetIconCount());
        for (size_t i = 0; i < expected.GetIconCount(); ++i)
        {
            const wxSize size = expected.GetIconByIndex(i).GetSize();
            EXPECT_TRUE(icons.GetIconOfExactSize(size).IsOk()) << size.x;
        }
    }
};

using PrintCommandsDeathTest = PrintCommands;

TEST_F(PrintCommands, PrintSetupKeepsTheChoicesMadeWhateverTheAnswer)
{
    // Works on an empty note too.
    for (int answer : {wxID_OK, wxID_CANCEL})
    {
        SCOPED_TRACE(answer == wxID_OK ? "OK" : "Cancel");
        // Set anew for each answer, since the first pass leaves A5 behind and the check of the
        // offered paper would then fail.
        frame->GetPrintData()->SetPaperId(wxPAPER_A3);
        wxPaperSize offered = wxPAPER_NONE;
        // Starts as true so that the check for false further down also proves that the hook ran.
        bool margins = true;
        wxTEST_DIALOG(Command(wxID_PRINT_SETUP),
                      SetupDialog(answer, [&](wxPageSetupDialogBase* dialog) {
                          wxPageSetupDialogData& setup = dialog->GetPageSetupDialogData();
                          margins = setup.GetEnableMargins();
                          wxPrintData& data = setup.GetPrintData();
                          offered = data.GetPaperId();
                          // Changes the dialog's own data, as a user's choice would. The paper
                          // offered was read just before, and A5 must reach the frame even when
                          // the answer is Cancel.
                          data.SetPaperId(wxPAPER_A5);
                      }));
        EXPECT_EQ(offered, wxPAPER_A3);
        EXPECT_FALSE(margins);
        EXPECT_EQ(Paper(), wxPAPER_A5);
    }
}

TEST_F(PrintCommands, CancelledPrintSaysSoAndKeepsThePrintData)
{
    Type("A note to print");
    frame->GetPrintData()->SetPaperId(wxPAPER_A3);
    wxPaperSize offered = wxPAPER_NONE;
    ShownMessage shown;
    // The expectations are met in the order given: first the print dialog, then the message about
    // the cancelled print.
    wxTEST_DIALOG(Command(wxID_PRINT),
                  PrintDialog(wxID_CANCEL,
                              [&](wxPrintDialogBase* dialog) {
                                  offered = dialog->GetPrintData().GetPaperId();
                                  // The same change as in the setup test but with the opposite
                                  // outcome: after Cancel the frame still has A3.
                                  dialog->GetPrintData().SetPaperId(wxPAPER_A5);
                              }),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(offered, wxPAPER_A3);
    EXPECT_EQ(shown.message, "Print canceled");
    EXPECT_EQ(shown.caption, "Information");
    // Masks the style with the two expected flags, so further flags in it do not matter.
    EXPECT_EQ(shown.style & (wxOK | wxICON_INFORMATION), wxOK | wxICON_INFORMATION);
    EXPECT_EQ(shown.parent, frame);
    EXPECT_EQ(Paper(), wxPAPER_A3);
}

TEST_F(PrintCommands, SuccessfulPrintKeepsTheChoicesOfThePrintDialog)
{
    Type("A note to print");
    frame->GetPrintData()->SetPaperId(wxPAPER_A3);
    // No message box is listed, so one that appeared after the print dialog would fail the test as
    // an unexpected dialog.
    wxTEST_DIALOG(Command(wxID_PRINT), PrintDialog(wxID_OK, [](wxPrintDialogBase* dialog) {
                      dialog->GetPrintData().SetPaperId(wxPAPER_A5);
                  }));
    EXPECT_EQ(Paper(), wxPAPER_A5);
}

TEST_F(PrintCommands, FailedPrintIsReportedAndTheDocumentStays)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "Letter", false);
    Select(node);
    Type("A note to print");
    ShownMessage shown;
    // wxID_NO is neither OK nor Cancel, so the outcome has to be an error and not the "Print
    // canceled" message.
    wxTEST_DIALOG(Command(wxID_PRINT), PrintDialog(wxID_NO), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "Printing error");
    EXPECT_EQ(shown.caption, "Error");
    EXPECT_TRUE(shown.style & wxICON_HAND);
    // After the failure the window must still be in use, with the typed text in place and still
    // marked as modified.
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_EQ(editor->GetValue(), "A note to print");
    EXPECT_TRUE(editor->IsModified());
}

// Swapping the print factory cannot be undone, so it happens in a child process.
TEST_F(PrintCommandsDeathTest, FailedPreviewIsReportedAndTheDocumentStays)
{
    auto run = [this]() {
        // The factory has to be in place before the command runs, because the preview object is
        // created through it.
        wxPrintFactory::SetPrintFactory(new FailingPreviewFactory);
        wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "Letter", false);
        Select(node);
        Type("A note to preview");
        ShownMessage shown;
        wxTEST_DIALOG(Command(wxID_PREVIEW), ExpectMessage(wxID_OK, &shown));
        // The parent process sees the exit code and stderr and nothing else, so the outcome is put
        // into words here for EXPECT_EXIT to match.
        std::fprintf(stderr, "told \"%s\" as %s; %s\n", shown.message.utf8_str().data(),
                     shown.caption.utf8_str().data(),
                     editor->GetValue() == "A note to preview" && !OpenPreviewFrame()
                         ? "note kept"
                         : "note lost");
        // Leaves the child at once, without teardown. Failures recorded in it would be lost, so
        // they are turned into exit code 1.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "told \"Previewing error\" as Error; note kept");
}

TEST_F(PrintCommands, EmptyNoteIsRefusedBeforeAnyDialog)
{
    for (int command : {wxID_PRINT, wxID_PREVIEW})
    {
        SCOPED_TRACE(command);
        ShownMessage shown;
        // The message is the sole dialog expected, so a print dialog coming up before or after it
        // would fail the test.
        wxTEST_DIALOG(Command(command), ExpectMessage(wxID_OK, &shown));
        EXPECT_EQ(shown.count, 1);
        EXPECT_EQ(shown.message, "Empty note!");
        EXPECT_EQ(shown.caption, "Information");
        EXPECT_EQ(OpenPreviewFrame(), nullptr);
    }
}

TEST_F(PrintCommands, PreviewOpensAtTheStartupGeometryCentredOverTheWindow)
{
    // The settings must be in place when the new frame starts, because the start-up geometry is
    // read back from it just below. The reset comes before the writes so that it cannot undo them.
    RestartFrame([] {
        ResetSettings();
        wxConfigBase* config = wxConfigBase::Get();
        config->Write("posX", 30);
        config->Write("posY", 40);
        config->Write("dimX", 900);
        config->Write("dimY", 700);
    });
    ASSERT_NE(frame, nullptr);
    const wxRect startup = frame->GetStartupGeometry();
    ASSERT_EQ(startup, wxRect(30, 40, 900, 700));

    wxPreviewFrame* preview = PreviewAfterMovingTheWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetTitle(), "Print preview");
    EXPECT_EQ(preview->GetParent(), frame);
    // The preview is a child of the main window, yet it must not be forced to float above it.
    EXPECT_EQ(preview->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT, 0);
    // The start-up size of 900 by 700, although the window has meanwhile been resized to 1000 by
    // 760.
    EXPECT_EQ(preview->GetSize(), startup.GetSize());
    ExpectCentredOverTheWindow(preview);
    ExpectTheApplicationIcon(preview);

    // The main window waits until the preview is closed; the print data is untouched.
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_EQ(Paper(), wxPAPER_A3);
    preview->Close(true);
    // The closed preview is only scheduled for deletion, so it is reaped before the main window is
    // expected to be enabled again.
    GetTestApp().ReapDestroyed();
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_EQ(OpenPreviewFrame(), nullptr);
}

TEST_F(PrintCommands, PreviewIsNoNarrowerThanItsControlBar)
{
    // The default start-up width (500) is less than the toolkit's preview
    // controls need: the frame keeps the start-up height and fits the controls.
    const wxRect startup = frame->GetStartupGeometry();
    ASSERT_EQ(startup, wxRect(100, 50, 500, 400));
    wxPreviewFrame* preview = PreviewAfterMovingTheWindow();
    ASSERT_NE(preview, nullptr);
    const wxSize minimum = preview->GetMinSize();
    // Each dimension takes the larger value on its own: with a minimum of, say, 700 by 300 the
    // start-up size of 500 by 400 becomes 700 by 400.
    EXPECT_EQ(preview->GetSize(),
              wxSize(std::max(startup.width, minimum.x), std::max(startup.height, minimum.y)));
    ExpectCentredOverTheWindow(preview);
    ExpectTheApplicationIcon(preview);
}

TEST_F(PrintCommands, PreviewShowsEveryPageOfALongNote)
{
    Type(Lines(150));
    wxPrintPreviewBase* preview = ShowPreview();
    ASSERT_NE(preview, nullptr);
    // wxWidgets prepares the printout while it renders the first page, so page counts and page
    // limits are read after this.
    ASSERT_TRUE(preview->RenderPage(1));

    auto* shown = dynamic_cast<ArveloPrintCore*>(preview->GetPrintout());
    auto* forPrinting = dynamic_cast<ArveloPrintCore*>(preview->GetPrintoutForPrinting());
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(forPrinting, nullptr);
    // The preview deletes both printouts when it goes, so they have to be two separate objects.
    EXPECT_NE(static_cast<wxPrintout*>(shown), static_cast<wxPrintout*>(forPrinting));
    EXPECT_EQ(shown->GetTitle(), "Print");
    EXPECT_EQ(forPrinting->GetTitle(), "Print");
    EXPECT_EQ(shown->GetNoteText(), editor->GetValue());
    EXPECT_EQ(forPrinting->GetNoteText(), editor->GetValue());

    // With three pages or more the loop covers a page in the middle as well as the first and the
    // last.
    ASSERT_GE(shown->GetPageCount(), 3);
    EXPECT_EQ(preview->GetMinPage(), 1);
    EXPECT_EQ(preview->GetMaxPage(), shown->GetPageCount());
    wxString seen;
    for (int page = 1; page <= shown->GetPageCount(); ++page)
    {
        ASSERT_TRUE(preview->RenderPage(page)) << page;
        // Puts the note together again from the lines laid out on each page. A line lost or
        // repeated at a page break, or one wrapped in two, would make the result differ from
        // Lines(150).
        for (const ArveloPrintLine& line : shown->GetPageLines(page))
            seen += shown->GetLineText(line) + "\n";
    }
    EXPECT_EQ(seen, Lines(150));
}

TEST_F(PrintCommands, PreviewShowsThePaperChosenInPrintSetup)
{
    Type("A note to preview");
    wxTEST_DIALOG(Command(wxID_PRINT_SETUP), SetupDialog(wxID_OK, [](wxPageSetupDialogBase* d) {
                      d->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A5);
                  }));
    wxPrintPreviewBase* preview = ShowPreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->RenderPage(1));
    int widthMM = 0, heightMM = 0;
    preview->GetPrintout()->GetPageSizeMM(&widthMM, &heightMM);
    // A5 in portrait, in millimetres, which shows that the setup choice reached the preview.
    EXPECT_EQ(wxSize(widthMM, heightMM), wxSize(148, 210));
    auto* shown = dynamic_cast<ArveloPrintCore*>(preview->GetPrintout());
    ASSERT_NE(shown, nullptr);
    // The page width in device units less a margin on both sides, cut to a whole number at the
    // end. With 4 units per millimetre and a margin of 40 this would be 592 - 80 = 512.
    EXPECT_EQ(shown->GetUsableWidth(),
              static_cast<int>(148 * shown->GetUnitsPerMM() - 2 * shown->GetMargin()));
}

TEST_F(PrintCommands, AnOpenedDocumentPrintsUnderItsPath)
{
    const wxString path = wxString(ARVELO_TEST_DATA) + "/print-saved-note.xml";
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path));
    ASSERT_EQ(frame->GetFileName(), path);
    // Typing changes the note, and the title must still be the path of the opened file; a document
    // that has no file prints as "Print" instead.
    Type("A note to preview");
    wxPrintPreviewBase* preview = ShowPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetPrintout()->GetTitle(), path);
    EXPECT_EQ(preview->GetPrintoutForPrinting()->GetTitle(), path);
}

// Swapping the print factory cannot be undone, so it happens in a child process.
TEST_F(PrintCommandsDeathTest, WithoutAUsablePrinterEveryCommandSaysSoFirst)
{
    auto run = [this]() {
        // The factory goes in first, then the frame's print data is replaced: native data is made
        // when the print data is constructed, so the old object would have stayed usable.
        wxPrintFactory::SetPrintFactory(new NoPrinterFactory);
        *frame->GetPrintData() = wxPrintData();
        frame->GetPrintData()->SetPaperId(wxPAPER_A3);
        // Without unusable print data the rest would prove nothing. Code 2 keeps this apart from a
        // failed check, which exits with 1.
        if (frame->GetPrintData()->IsOk())
            std::_Exit(2);
        int checked = 0;
        // The empty note is there to show the order of the checks: the printer message must come
        // before the one about an empty note.
        for (const char* note : {"", "A note to print"})
        {
            editor->ChangeValue(note);
            for (int command : {wxID_PRINT_SETUP, wxID_PRINT, wxID_PREVIEW})
            {
                ShownMessage shown;
                wxTEST_DIALOG(Command(command), ExpectMessage(wxID_OK, &shown));
                // Besides the message itself, no preview may have opened and the paper must still
                // be A3, also after Print Setup.
                const bool asExpected = shown.count == 1 &&
                                        shown.message == "There is a problem with the printer" &&
                                        shown.caption == "Information" && !OpenPreviewFrame() &&
                                        frame->GetPrintData()->GetPaperId() == wxPAPER_A3;
                std::fprintf(stderr, "command %d, note \"%s\": %s\n", command, note,
                             asExpected ? "told" : shown.message.utf8_str().data());
                // Two notes times three commands give the 6 that the exit code and the expected
                // text ask for.
                checked += asExpected ? 1 : 0;
            }
        }
        std::fprintf(stderr, "%d of 6 as expected\n", checked);
        std::_Exit(checked == 6 && !::testing::Test::HasFailure() ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "6 of 6 as expected");
}
