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
                              "Folder of Markdown files, one per node|*";
const char ImportWildcard[] = "Markdown and indented text (*.md;*.txt)|*.md;*.txt|"
                              "All files (*)|*";

wxString AskImportPath(wxWindow* parent)
{
    wxMessageDialog question(parent,
                             "Import a Markdown or indented text file, or a folder of .md "
                             "and .txt files?",
                             "Import", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    question.SetYesNoCancelLabels("&File...", "F&older...", wxID_CANCEL);
    const int answer = question.ShowModal();
    if (answer == wxID_YES)
    {
        wxFileDialog dialog(parent, "Import", wxEmptyString, wxEmptyString, ImportWildcard,
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    if (answer == wxID_NO)
    {
        wxDirDialog dialog(parent, "Import folder", wxEmptyString, wxDD_DIR_MUST_EXIST);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    return wxString();
}

std::size_t TopLevelCount(const NotesDocument& document)
{
    std::size_t count = 0;
    for (std::size_t index = 0; index < document.Size(); ++index)
        count += document.Depth(index) == 0;
    return count;
}
} // namespace

void ArveloMainFrame::ExportTree(const wxString& path, TreeExchange::Format format)
{
    wxBusyCursor busy;
    const ArveloDocumentSnapshot snapshot = ArveloDocumentSnapshot::Take(m_tree, m_editor);
    const NotesDocument whole = snapshot.Document();
    const std::size_t selected = snapshot.SelectedIndex();
    if (selected < whole.Size())
        TreeExchange::Export(TreeExchange::Branch(whole, selected), format, path,
                             whole.Label(selected));
    else
        TreeExchange::Export(whole, format, path,
                             m_fileName.empty() ? wxString("Notes")
                                                : wxFileName(m_fileName).GetName());
    SetStatusText("<ExportTree> " + path, 0);
}

void ArveloMainFrame::Import(const wxString& path, const wxTreeItemId& parent)
{
    wxBusyCursor busy;
    const NotesDocument document = TreeExchange::Import(path);
    if (document.Empty())
    {
        SetStatusText("<Import> nothing to import in " + path, 0);
        return;
    }
    const wxTreeItemId first = ArveloDocumentSnapshot::AddBelow(m_tree, parent, document);
    if (parent != m_tree->GetRootItem())
        m_tree->Expand(parent);
    m_tree->Refresh();
    m_core->DocumentChanged(
        ArveloChange::Tree,
        std::make_unique<ArveloBranchInserted>(m_tree, "Import", first, TopLevelCount(document)));
    SetStatusText("<Import> " + path, 0);
}

void ArveloMainFrame::OnExportTree(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        int filter = 0;
        const wxString path = AskSavePath(this, "Export tree", ExportWildcard, filter);
        if (!path.empty())
            ExportTree(path, static_cast<TreeExchange::Format>(filter));
    });
}

void ArveloMainFrame::OnImport(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        const wxTreeItemId parent = m_tree->GetCurrentNode();
        const wxString path = AskImportPath(this);
        if (!path.empty())
            Import(path, parent);
    });
}
