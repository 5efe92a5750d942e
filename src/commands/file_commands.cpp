#include "commands/file_commands.h"

#include <wx/filedlg.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/exception.h"
#include "workspace/tree_ctrl.h"

bool EndsWith(const wxString& text, const wxString& suffix)
{
    return text.length() > suffix.length() && text.EndsWith(suffix);
}

void ArveloMainFrame::OnNew(wxCommandEvent& WXUNUSED(event))
{
    m_fileName.clear();
    m_fileType = 0;
    m_core->NewDocument();
}

void ArveloMainFrame::OnOpen(wxCommandEvent& WXUNUSED(event))
{
    if (!m_core->ConfirmDiscard())
        return;
    wxFileDialog dialog(this, "Open document", wxEmptyString, wxEmptyString, m_wildcard,
                        wxFD_OPEN | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();
    ReportFailure(this, [&] {
        m_core->LoadDocument(path);
        m_core->SetModified(false);
        m_fileName = path;
        m_fileType = dialog.GetFilterIndex();
        SetStatusText("<Load> " + path, 0);
    });
}

void ArveloMainFrame::OnOpenRecent(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (!m_menu->GetFileMenu()->FindItem(id))
        return;
    const wxString name = m_menu->GetHistoryFile(static_cast<unsigned int>(id - ID_HISTORY_FIRST));
    if (name.empty())
        return;
    const bool loaded = ReportFailure(this, [&] {
        if (!m_core->ConfirmDiscard())
            return;
        m_core->LoadDocument(name);
        m_core->SetModified(false);
        SetStatusText("<Load> " + name, 0);
        m_fileName = name;
        m_fileType = EndsWith(name, ".gz") ? 1 : EndsWith(name, ".Z") ? 2 : 0;
    });
    if (!loaded)
        m_menu->RemoveHistoryFile(name, true);
}

void ArveloMainFrame::OnSave(wxCommandEvent& WXUNUSED(event))
{
    if (m_fileName.empty())
    {
        wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
        OnSaveAs(saveAs);
        return;
    }
    ReportFailure(this, [&] {
        m_core->SaveDocument(m_fileName, m_tree->GetRootItem(), m_fileType);
        m_core->SetModified(false);
        SetStatusText("<Save> " + m_fileName, 0);
    });
}

void ArveloMainFrame::OnSaveAs(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        wxFileDialog dialog(this, "Save document", wxEmptyString, wxEmptyString, m_wildcard,
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
        if (dialog.ShowModal() != wxID_OK)
            return;
        const wxString path = dialog.GetPath();
        const int type = dialog.GetFilterIndex();
        m_core->SaveDocument(path, m_tree->GetRootItem(), type);
        m_core->SetModified(false);
        m_fileName = path;
        m_fileType = type;
        SetStatusText("<Save> " + path, 0);
    });
}
