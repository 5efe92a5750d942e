/*
 * Moves trees of notes between the document and other file formats. An export takes a snapshot of
 * the tree and the editor, cuts it down to one branch if asked, and hands it to TreeExchange. An
 * import goes the other way: the file or folder becomes a NotesDocument, its nodes are added below
 * the current node, and the core is told of them as one change. The menu handlers ask for the path
 * and run the work inside ReportFailure.
 */
#include <memory>

#include <wx/busyinfo.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/main_frame.h"
#include "commands/file_commands.h"
#include "core/document_core.h"
#include "core/document_snapshot.h"
#include "core/failure_report.h"
#include "dialogs/export_tree_dialog.h"
#include "history/branch_inserted.h"
#include "storage/notes_document.h"
#include "storage/tree_exchange.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The filter picked is the format, in TreeExchange's order.
const char ExportWildcard[] = "Markdown (*.md)|*.md|"
                              "Indented text (*.txt)|*.txt|"
                              "HTML page (*.html)|*.html|"
                              "OPML outline (*.opml)|*.opml|"
                              "Folder of Markdown files, one per node|*";
// The first filter's patterns stand twice, once in the words the user reads and once in the list
// the dialog filters by; a format added to one must be added to the other.
const char ImportWildcard[] =
    "Markdown, indented text, TaskPaper, OPML and CherryTree "
    "(*.md;*.markdown;*.mdown;*.mkd;*.txt;*.taskpaper;*.opml;*.ctd)|"
    "*.md;*.markdown;*.mdown;*.mkd;*.txt;*.taskpaper;*.opml;*.ctd|"
    "All files (*)|*";

// One wxWidgets dialog picks either files or folders, so a question comes first to tell which to
// open. Cancelling at either step gives an empty path.
wxString AskImportPath(wxWindow* parent, const wxString& folder)
{
    wxMessageDialog question(parent,
                             "Import a Markdown, indented text, TaskPaper, OPML or CherryTree "
                             "file, or a folder: a Zim notebook or a folder of .md and .txt "
                             "files?",
                             "Import", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    // From here on Yes means a file and No means a folder.
    question.SetYesNoCancelLabels("&File...", "F&older...", wxID_CANCEL);
    const int answer = question.ShowModal();
    if (answer == wxID_YES)
    {
        wxFileDialog dialog(parent, "Import", folder, wxEmptyString, ImportWildcard,
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    if (answer == wxID_NO)
    {
        wxDirDialog dialog(parent, "Import folder", folder, wxDD_DIR_MUST_EXIST);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    return wxString();
}

// Lines beyond these are counted, so that the message fits on the screen.
const std::size_t ShownNotices = 10;

void TellNotices(wxWindow* parent, const wxString& path, const std::vector<wxString>& notices)
{
    if (notices.empty())
        return;
    // Import still has its busy cursor up when it calls this, so the normal pointer is brought
    // back while the message waits for the user.
    const wxBusyCursorSuspender normal;
    wxString text;
    for (std::size_t i = 0; i < notices.size() && i < ShownNotices; ++i)
        text += notices[i] + "\n";
    // With 12 notices, ten are listed and the last line reads "and 2 more."
    if (notices.size() > ShownNotices)
        text += wxString::Format("and %zu more.\n", notices.size() - ShownNotices);
    wxMessageDialog message(parent, "Imported " + path + ", except as told here:\n\n" + text.Trim(),
                            "Import", wxOK | wxICON_INFORMATION);
    message.ShowModal();
}

// Nodes lie in one flat list with their depths, and each comparison adds 0 or 1: depths 0, 1, 1, 0
// give 2.
std::size_t TopLevelCount(const NotesDocument& document)
{
    std::size_t count = 0;
    for (std::size_t index = 0; index < document.Size(); ++index)
        count += document.Depth(index) == 0;
    return count;
}
} // namespace

void ArveloMainFrame::ExportTree(const wxString& path, TreeExchange::Format format,
                                 ExportScope scope)
{
    wxBusyCursor busy;
    const ArveloDocumentSnapshot snapshot = ArveloDocumentSnapshot::Take(m_tree, m_editor);
    const NotesDocument whole = snapshot.Document();
    const std::size_t selected = snapshot.SelectedIndex();
    const int mode = CopyModeLimit();
    // A selected index at or past the end names no node, so even a request for the branch then
    // exports the whole document. A branch is titled by its own label, the whole by the document's
    // name.
    if (scope == ExportScope::SelectedBranch && selected < whole.Size())
        TreeExchange::Export(TreeExchange::Branch(whole, selected), format, path,
                             whole.Label(selected), mode);
    else
        TreeExchange::Export(whole, format, path, DocumentTitle(), mode);
    SetStatusText("<ExportTree> " + path, 0);
}

// Folder and last extension are dropped, so "plan.xml" gives "plan". An unsaved document is called
// "Notes".
wxString ArveloMainFrame::DocumentTitle() const
{
    return m_documentFile.empty() ? wxString("Notes") : wxFileName(m_documentFile).GetName();
}

void ArveloMainFrame::Import(const wxString& path, const wxTreeItemId& parent)
{
    wxBusyCursor busy;
    const TreeExchange::Imported imported = TreeExchange::Import(path);
    const NotesDocument& document = imported.document;
    // Must come before AddBelow: with no nodes there is no first item to record, and the document
    // is not reported as changed.
    if (document.Empty())
    {
        SetStatusText("<Import> nothing to import in " + path, 0);
        TellNotices(this, path, imported.notices);
        return;
    }
    const wxTreeItemId first = ArveloDocumentSnapshot::AddBelow(m_tree, parent, document);
    if (parent != m_tree->GetRootItem())
        m_tree->Expand(parent);
    m_tree->Refresh();
    // The history step is given the first new item and the number of top-level nodes added, not
    // the number of all nodes.
    m_core->DocumentChanged(
        ArveloChange::Tree,
        std::make_unique<ArveloBranchInserted>(m_tree, "Import", first, TopLevelCount(document)));
    SetStatusText("<Import> " + path, 0);
    TellNotices(this, path, imported.notices);
}

void ArveloMainFrame::OnExportTree(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        const wxTreeItemId selected = m_tree->GetSelection();
        const bool branch = m_tree->IsNode(selected);
        // Without an extension, so that the filter picked still decides.
        const wxString name =
            SuggestedName(branch ? m_tree->GetItemText(selected) : DocumentTitle());
        ArveloExportTreeDialog dialog(this, ExportWildcard, BesideDocument(name), branch);
        int filter = 0;
        // The last argument lets the typed name choose the format: "plan.html" is exported as HTML
        // even with the Markdown filter selected.
        const wxString path = ChooseSavePath(dialog, filter, m_documentFile, true);
        if (!path.empty())
            ExportTree(path, static_cast<TreeExchange::Format>(filter),
                       dialog.IsWholeDocument() ? ExportScope::WholeDocument
                                                : ExportScope::SelectedBranch);
    });
}

void ArveloMainFrame::OnImport(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        const wxTreeItemId parent = m_tree->GetCurrentNode();
        const wxString path = AskImportPath(this, DocumentFolder());
        if (!path.empty())
            Import(path, parent);
    });
}
