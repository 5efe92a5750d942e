/*
 * Runs the print, preview and page-setup commands of the main window, for the note in the editor
 * and for the node tree. Each command works on a copy of m_printData; printing and previewing then
 * build their printouts and hand them to a wxPrinter or a preview window. Page setup and a
 * finished print job store the settings back in m_printData, the previews do not. The tree
 * commands first ask what to print, then take a snapshot of the document. Failures leave as thrown
 * ArveloException pointers, from a body run by ReportFailure.
 */
#include <memory>
#include <new>
#include <optional>

#include <wx/cmndata.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include "app/main_frame.h"
#include "core/document_snapshot.h"
#include "core/failure_report.h"
#include "dialogs/print_tree_dialog.h"
#include "print/print_core.h"
#include "print/tree_printout.h"
#include "resources/resources.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
/// The dialog data every print command starts from: a copy of the window's
/// print data, which must be usable.
wxPrintDialogData UsableDialogData(const wxPrintData& printData)
{
    // Working on a copy keeps m_printData as it was when a later step throws or the user cancels
    // the print.
    wxPrintDialogData dialogData(printData);
    if (!dialogData.GetPrintData().IsOk())
        throw new ArveloException("There is a problem with the printer",
                                  ArveloException::Information);
    return dialogData;
}

wxString PrintTitle(const wxString& fileName)
{
    return fileName.empty() ? wxString("Print") : fileName;
}

std::unique_ptr<ArveloPrintCore> NewPrintout(const wxString& title, ArveloTextCtrl* editor)
{
    // The nothrow form gives null when memory runs out, which becomes the exception below instead
    // of std::bad_alloc.
    std::unique_ptr<ArveloPrintCore> printout(new (std::nothrow) ArveloPrintCore(title, editor));
    if (!printout)
        throw new ArveloException("Memory allocation error - ArveloPrintCore",
                                  ArveloException::Fatal);
    return printout;
}

/// The preview window over the main window, owning both printouts.
void ShowPreview(ArveloMainFrame* parent, wxPrintDialogData& dialogData,
                 std::unique_ptr<wxPrintout> shown, std::unique_ptr<wxPrintout> forPrinting)
{
    // Until the release calls below, the two unique_ptrs still own the printouts, so a failed
    // allocation here frees them on the way out.
    std::unique_ptr<wxPrintPreview> preview(
        new (std::nothrow) wxPrintPreview(shown.get(), forPrinting.get(), &dialogData));
    if (!preview)
        throw new ArveloException("Memory allocation error - wxPrintPreview",
                                  ArveloException::Fatal);
    // The preview owns both printouts from here on.
    shown.release();
    forPrinting.release();
    // A preview that is not usable is deleted by its unique_ptr as this throws, and takes both
    // printouts with it.
    if (!preview->IsOk())
        throw new ArveloException("Previewing error", ArveloException::Error);

    const wxRect startup = parent->GetStartupGeometry();
    auto* frame = new (std::nothrow)
        wxPreviewFrame(preview.get(), parent, "Print preview", startup.GetPosition(),
                       startup.GetSize(), wxDEFAULT_FRAME_STYLE);
    if (!frame)
        throw new ArveloException("Memory allocation error - wxPreviewFrame",
                                  ArveloException::Fatal);
    // The frame owns the preview, and the toolkit owns the frame.
    preview.release();
    frame->SetIcons(ArveloIconBundle());
    // Creates the control bar, so it must run before GetMinSize is read below.
    frame->Initialize();
    // The toolkit's control bar sets a minimum width; a narrower start-up
    // size would cut it off. Sizing now lets the frame be centred as shown.
    wxSize size = startup.GetSize();
    // Takes the larger value of each dimension: a start-up size of 500 x 700 against a minimum of
    // 640 x 300 gives 640 x 700.
    size.IncTo(frame->GetMinSize());
    frame->SetSize(size);
    frame->Centre(wxBOTH);
    // Show returns at once, so the command ends while the window stays open; nothing in the window
    // may depend on this function's locals.
    frame->Show();
}
} // namespace

void ArveloMainFrame::OnPrintSetup(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        wxPrintDialogData dialogData = UsableDialogData(*m_printData);
        // The printer-setup dialog (printer, paper, orientation); the margins
        // are the printout's own.
        wxPageSetupDialogData setupData(dialogData.GetPrintData());
        setupData.EnableMargins(false);
        wxPageSetupDialog dialog(this, &setupData);
        dialog.ShowModal();
        *m_printData = dialog.GetPageSetupDialogData().GetPrintData();
    });
}

void ArveloMainFrame::OnPrint(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        wxPrintDialogData dialogData = UsableDialogData(*m_printData);
        m_editor->CheckNotEmpty();
        wxPrinter printer(&dialogData);
        // The printout copies the editor's text as it is built. wxPrinter does not take ownership
        // of it, so the unique_ptr frees it after the job.
        std::unique_ptr<ArveloPrintCore> printout = NewPrintout(PrintTitle(m_fileName), m_editor);
        // True asks for the print dialog first. False comes back both for an error and for a
        // cancel, and GetLastError tells them apart; either way the throw skips storing the
        // settings below.
        if (!printer.Print(this, printout.get(), true))
        {
            // Reported, not fatal: ending the program would drop every unsaved note.
            if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
                throw new ArveloException("Printing error", ArveloException::Error);
            throw new ArveloException("Print canceled", ArveloException::Information);
        }
        *m_printData = printer.GetPrintDialogData().GetPrintData();
    });
}

void ArveloMainFrame::OnPreview(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        wxPrintDialogData dialogData = UsableDialogData(*m_printData);
        m_editor->CheckNotEmpty();
        const wxString title = PrintTitle(m_fileName);
        // One printout draws the pages on screen, the other prints from the preview window. Each
        // keeps its own page layout, since pages are laid out again for every job.
        std::unique_ptr<ArveloPrintCore> shown = NewPrintout(title, m_editor);
        std::unique_ptr<ArveloPrintCore> forPrinting = NewPrintout(title, m_editor);

        ShowPreview(this, dialogData, std::move(shown), std::move(forPrinting));
    });
}

NotesDocument ArveloMainFrame::PrintedTree(ExportScope scope) const
{
    const ArveloDocumentSnapshot snapshot = ArveloDocumentSnapshot::Take(m_tree, m_editor);
    NotesDocument whole = snapshot.Document();
    const std::size_t selected = snapshot.SelectedIndex();
    // The index refers to the same snapshot as the nodes, so the two agree. One outside the list
    // gives the whole document: with 5 nodes, an index of 5 or more prints all of them.
    if (scope == ExportScope::SelectedBranch && selected < whole.Size())
        return TreeExchange::Branch(whole, selected);
    return whole;
}

void ArveloMainFrame::OnUpdatePrintTree(wxUpdateUIEvent& event)
{
    event.Enable(m_tree->GetCount() > 0);
}

namespace
{
struct TreeChoice
{
    NotesDocument nodes;
    bool pageBreaks = false;
};

/// Asks what to print; nothing when the user cancels.
std::optional<TreeChoice> AskTree(ArveloMainFrame* frame, ArveloTreeCtrl* tree,
                                  const wxString& title)
{
    tree->CheckNotEmpty();
    ArveloPrintTreeDialog dialog(frame, title, tree->IsNode(tree->GetSelection()));
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    // The snapshot is taken after the dialog is accepted, so cancelling costs no copy of the
    // document.
    return TreeChoice{frame->PrintedTree(dialog.IsWholeDocument()
                                             ? ArveloMainFrame::ExportScope::WholeDocument
                                             : ArveloMainFrame::ExportScope::SelectedBranch),
                      dialog.IsPageBreakPerTopLevel()};
}
} // namespace

void ArveloMainFrame::OnPrintTree(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        // Checked before the dialog, so the user is not asked for choices that an unusable printer
        // would waste.
        wxPrintDialogData dialogData = UsableDialogData(*m_printData);
        const std::optional<TreeChoice> choice = AskTree(this, m_tree, "Print tree");
        // Cancelling this dialog ends the command quietly, while cancelling the print dialog
        // further down throws a message.
        if (!choice)
            return;
        ArveloTreePrintout printout(PrintTitle(m_fileName), choice->nodes, choice->pageBreaks);
        wxPrinter printer(&dialogData);
        if (!printer.Print(this, &printout, true))
        {
            if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
                throw new ArveloException("Printing error", ArveloException::Error);
            throw new ArveloException("Print canceled", ArveloException::Information);
        }
        *m_printData = printer.GetPrintDialogData().GetPrintData();
    });
}

void ArveloMainFrame::OnPreviewTree(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        wxPrintDialogData dialogData = UsableDialogData(*m_printData);
        const std::optional<TreeChoice> choice = AskTree(this, m_tree, "Preview tree");
        if (!choice)
            return;
        const wxString title = PrintTitle(m_fileName);
        // Both printouts are built from the one choice, so screen and paper show the same nodes
        // and page breaks.
        ShowPreview(this, dialogData,
                    std::make_unique<ArveloTreePrintout>(title, choice->nodes, choice->pageBreaks),
                    std::make_unique<ArveloTreePrintout>(title, choice->nodes, choice->pageBreaks));
    });
}
