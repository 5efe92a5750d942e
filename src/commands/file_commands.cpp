/*
 * Opens, saves and names document files, and holds the save dialog helpers that the exports share.
 * Opening and saving run inside ReportFailure, and the frame's file name, type and identity change
 * only once the core has done its part. The frame keeps two names: m_documentFile is the file the
 * notes belong to, while m_fileName is the one Save writes to without asking, and it is empty when
 * Save must ask. The stored identity shows whether another program has touched the file since the
 * last load or save, so it is renewed after each of these.
 */
#include "commands/file_commands.h"

#include <utility>

#include <sys/stat.h>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/tokenzr.h>

#include "app/main_frame.h"
#include "app/recovery.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/failure_report.h"
#include "storage/exception.h"
#include "storage/file_type.h"
#include "storage/notes_file_reader.h"
#include "workspace/tree_ctrl.h"

bool EndsWith(const wxString& text, const wxString& suffix)
{
    return text.length() > suffix.length() && text.EndsWith(suffix);
}

namespace
{
/// After a load the keys work at once: the first node is selected, its
/// note shown, and the tree has the focus.
void ShowFirstNode(ArveloTreeCtrl* tree)
{
    const wxTreeItemId root = tree->GetRootItem();
    if (!root.IsOk())
        return;
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = tree->GetFirstChild(root, cookie);
    // With no first node, selection and focus stay where they were.
    if (!tree->IsNode(first))
        return;
    tree->SelectItem(first);
    tree->EnsureVisible(first);
    tree->SetFocus();
}

void WarnDamaged(wxWindow* parent, const wxString& path, const wxString& problem)
{
    wxString message = "Only part of this file could be read:\n" + path;
    if (!problem.empty())
        message += "\n" + problem;
    message += "\n\nThe file is left as it is: Save will ask for a new name.";
    ReportException(ArveloException(message, ArveloException::Warning), parent, false);
}

void WarnForeign(wxWindow* parent, const wxString& path, unsigned foreign)
{
    // The order here is the order in the message: comments and CDATA sections together read
    // "comments, CDATA sections".
    static const std::pair<unsigned, const char*> kinds[] = {
        {ForeignAttributes, "attributes"},
        {ForeignComments, "comments"},
        {ForeignProcessingInstructions, "processing instructions"},
        {ForeignCData, "CDATA sections"},
        {ForeignTextAfterChild, "text after a child element"},
        {ForeignTextInRoot, "text outside any node"},
        {ForeignNamespaces, "namespace declarations"},
        {ForeignDocumentType, "a document type declaration"},
        {ForeignEntityReferences, "entity references"},
    };
    wxString found;
    for (const auto& [flag, words] : kinds)
        if (foreign & flag)
            found += (found.empty() ? "" : ", ") + wxString(words);
    ReportException(ArveloException(path + " holds content that notes files do not keep: " + found +
                                        ". Save will ask for a new name.",
                                    ArveloException::Warning),
                    parent, false);
}

// The toolkit tells of a folder it cannot make current in a box of its own,
// before ours; the load or save that follows tells of it in our words.
int ShowFileDialog(wxFileDialog& dialog)
{
    wxLogNull quiet;
    return dialog.ShowModal();
}

// A copy written over the document's own file would replace the notes
// with the copy while the window still holds them as unmodified.
void RefuseDocumentFile(const wxString& path, const wxString& documentFile)
{
    // The two are compared as files and not as names, so a different spelling of the same path is
    // caught as well. An empty documentFile turns the check off.
    if (documentFile.empty() ||
        !ArveloFileIdentity::Of(path).IsSameFile(ArveloFileIdentity::Of(documentFile)))
        return;
    throw new ArveloException(path + "\nis the file of the document open in this window.\n"
                                     "Nothing was written: choose another name.",
                              ArveloException::Warning);
}

// The filter whose extension the name ends with, case aside; -1 for none.
int FilterOfName(const wxString& wildcard, const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    // A wildcard is a row of description and pattern pairs, so half the parts is the number of
    // filters. The '\0' turns off wxSplit's escape character, which would otherwise give a
    // backslash a meaning.
    for (int index = 0; index < static_cast<int>(wxSplit(wildcard, '|', '\0').size() / 2); ++index)
    {
        const wxString extension = FilterExtension(wildcard, index);
        // The name must be longer than the extension, so a file called just ".md" picks no filter,
        // while "plan.MD" does.
        if (!extension.empty() && name.length() > extension.length() &&
            name.Right(extension.length()).IsSameAs(extension, false))
            return index;
    }
    return -1;
}

// Gives the path to write to, or an empty one when the user declines to replace a file. With
// `always`, "v1.2" becomes "v1.2.md"; without it, the ".2" counts as an extension and the name
// stays.
wxString WithExtension(wxWindow* parent, const wxString& path, const wxString& extension,
                       bool always, const wxString& documentFile)
{
    RefuseDocumentFile(path, documentFile);
    if (extension.empty() || (!always && !wxFileName(path).GetExt().empty()))
        return path;
    const wxString named = path + extension;
    // Checked a second time, as adding the extension can turn a harmless name into the document's
    // own: "notes" becomes "notes.xml".
    RefuseDocumentFile(named, documentFile);
    if (!wxFileName::Exists(named))
        return named;
    wxMessageDialog question(parent,
                             "The file \"" + wxFileName(named).GetFullName() +
                                 "\" already exists.\nDo you want to replace it?",
                             "Information", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
    return question.ShowModal() == wxID_YES ? named : wxString();
}

// Without a dialog's filter to say it, the name tells how Save compresses.
int FileTypeOf(const wxString& name)
{
    // Case counts here: ".Z" means compress, while ".z" is taken as plain.
    return EndsWith(name, ".gz")  ? FileTypeGzip
           : EndsWith(name, ".Z") ? FileTypeCompress
                                  : FileTypePlain;
}
} // namespace

// In "Text|*.txt|Gzip|*.gz", index 1 leads to part 3, "*.gz", and so to ".gz". A pattern that
// lists several extensions, or is only "*", gives nothing, since no single extension could be
// added.
wxString FilterExtension(const wxString& wildcard, int index)
{
    const wxArrayString parts = wxSplit(wildcard, '|', '\0');
    const size_t pattern = 2 * static_cast<size_t>(index) + 1;
    if (index < 0 || pattern >= parts.size() || !parts[pattern].StartsWith("*."))
        return wxString();
    const wxString extension = parts[pattern].Mid(1);
    return extension.find_first_of("*?;") == wxString::npos ? extension : wxString();
}

wxString SuggestedName(const wxString& text)
{
    // "a/b" becomes "a-b", and control characters such as tabs and line breaks become spaces.
    // Trimming comes before the last test, so a label of blanks ends as "Untitled" too; "." and
    // ".." are refused because they name folders.
    wxString name = text;
    name.Replace("/", "-");
    for (wxString::iterator it = name.begin(); it != name.end(); ++it)
        if (*it < ' ')
            *it = ' ';
    name.Trim(true).Trim(false);
    return name.empty() || name == "." || name == ".." ? wxString("Untitled") : name;
}

wxString AskSavePath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                     int& filterIndex, const wxString& suggested, const wxString& documentFile)
{
    wxFileDialog dialog(parent, title, wxPathOnly(suggested), wxFileName(suggested).GetFullName(),
                        wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
    dialog.SetFilterIndex(filterIndex);
    return ChooseSavePath(dialog, filterIndex, documentFile, false);
}

wxString ChooseSavePath(wxFileDialog& dialog, int& filterIndex, const wxString& documentFile,
                        bool extensionDecides)
{
    if (ShowFileDialog(dialog) != wxID_OK)
        return wxString();
    const wxString& wildcard = dialog.GetWildcard();
    // -1 leaves the choice to the dialog's filter. When the name does decide, its extension is
    // already there, so an empty one is passed on and WithExtension only checks for the document's
    // own file.
    const int named = extensionDecides ? FilterOfName(wildcard, dialog.GetPath()) : -1;
    const int index = named >= 0 ? named : dialog.GetFilterIndex();
    const wxString path = WithExtension(dialog.GetParent(), dialog.GetPath(),
                                        named >= 0 ? wxString() : FilterExtension(wildcard, index),
                                        extensionDecides, documentFile);
    if (!path.empty())
        filterIndex = index;
    return path;
}

// The permissions a copy of the notes may have at most, so that it is no more readable than the
// document: 0640 stays 0640, and 0755 gives 0644 because execute bits are dropped. With no
// document file, or one that cannot be examined, only the owner may read and write.
int ArveloMainFrame::CopyModeLimit() const
{
    struct stat info;
    const wxCharBuffer name = m_documentFile.fn_str();
    if (m_documentFile.empty() || !name.data() || stat(name.data(), &info) != 0)
        return 0600;
    return static_cast<int>(info.st_mode & 0666);
}

wxString ArveloMainFrame::DocumentFolder() const
{
    if (m_documentFile.empty())
        return wxString();
    wxFileName path(m_documentFile);
    // A document opened by a bare relative name would otherwise give an empty folder, which here
    // means that there is no document file.
    path.MakeAbsolute();
    return path.GetPath();
}

wxString ArveloMainFrame::BesideDocument(const wxString& name) const
{
    return m_documentFile.empty() ? name : wxFileName(DocumentFolder(), name).GetFullPath();
}

// Sets both names at once, so the next Save writes to this file without asking for a name.
void ArveloMainFrame::BindToFile(const wxString& fileName, int fileType,
                                 const ArveloFileIdentity& identity)
{
    m_documentFile = fileName;
    m_fileName = fileName;
    m_fileType = fileType;
    m_fileIdentity = identity;
    UpdateTitle();
}

// Called when the notes in the window are new, just loaded or just saved. Callers set the file
// names first, as the title is updated here. A default identity stands for no file.
void ArveloMainFrame::InStepWithFile(const ArveloFileIdentity& identity)
{
    m_fileIdentity = identity;
    m_recovery->Forget();
    UpdateTitle();
}

// True when Save may go ahead. The user is asked only if the file changed or vanished since the
// stored identity was taken, and No is the default answer.
bool ArveloMainFrame::ConfirmOverwriteChanged()
{
    wxString question;
    if (m_fileIdentity.ChangedAt(m_fileName))
        question = "\nhas been changed by another program.\nOverwrite it?";
    else if (m_fileIdentity.GoneFrom(m_fileName))
        question = "\nhas been removed by another program.\nWrite it again?";
    else
        return true;
    wxMessageDialog dialog(this, m_fileName + question, "Warning",
                           wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
    return dialog.ShowModal() == wxID_YES;
}

void ArveloMainFrame::OnNew(wxCommandEvent& WXUNUSED(event))
{
    // Must come before anything is cleared: a refusal leaves the document and its file names as
    // they were.
    if (!m_core->ConfirmDiscard())
        return;
    m_fileName.clear();
    m_documentFile.clear();
    m_fileType = FileTypePlain;
    m_core->NewDocument();
    InStepWithFile(ArveloFileIdentity());
}

bool ArveloMainFrame::OpenDocument(const wxString& path, int fileType)
{
    // Taken first: a change made while the file loads must count as one.
    const ArveloFileIdentity identity = ArveloFileIdentity::Of(path);
    return ReportFailure(this, [&] {
        // If this throws, nothing below runs, so the window keeps the file names, type and
        // identity it had.
        m_core->LoadDocument(path);
        ShowFirstNode(m_tree);
        // Cleared after the first node is shown, so that selecting it cannot leave a fresh
        // document marked as modified.
        m_core->SetModified(false);
        SetStatusText("<Load> " + path, 0);
        m_fileType = fileType;
        // Set for a damaged file as well: dialogs still open in its folder, and exports are still
        // kept from overwriting it.
        m_documentFile = path;
        const unsigned foreign = m_core->GetForeignContent();
        if (!m_core->WasDamaged() && foreign == 0)
        {
            m_fileName = path;
            InStepWithFile(identity);
            return;
        }
        // A Save over the original would destroy whatever could not be read
        // or kept; the document is bound to no file until the user names one.
        m_fileName.clear();
        InStepWithFile(ArveloFileIdentity());
        if (m_core->WasDamaged())
            WarnDamaged(this, path, m_core->GetLoadProblem());
        else
            WarnForeign(this, path, foreign);
    });
}

void ArveloMainFrame::OnOpen(wxCommandEvent& WXUNUSED(event))
{
    if (!m_core->ConfirmDiscard())
        return;
    wxFileDialog dialog(this, "Open document", DocumentFolder(),
                        wxFileName(m_documentFile).GetFullName(), m_wildcard,
                        wxFD_OPEN | wxFD_CHANGE_DIR);
    if (ShowFileDialog(dialog) != wxID_OK)
        return;
    // The filter's position is used as the file type, so the filters in m_wildcard must stand in
    // the order of the FileType values. Save As relies on the same order.
    OpenDocument(dialog.GetPath(), dialog.GetFilterIndex());
}

bool ArveloMainFrame::OpenFile(const wxString& path)
{
    return m_core->ConfirmDiscard() && OpenDocument(path, FileTypeOf(path));
}

void ArveloMainFrame::OnOpenRecent(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (!m_menu->GetFileMenu()->FindItem(id))
        return;
    const wxString name = m_menu->GetHistoryFile(static_cast<unsigned int>(id - ID_HISTORY_FIRST));
    // Declining to discard ends the command here, before the entry could be dropped from the list
    // below.
    if (name.empty() || !m_core->ConfirmDiscard())
        return;
    // A file that fails to load leaves the recent list. One that loads only in part counts as
    // opened and keeps its place.
    if (!OpenDocument(name, FileTypeOf(name)))
        m_menu->RemoveHistoryFile(name, true);
}

void ArveloMainFrame::OnSave(wxCommandEvent& WXUNUSED(event))
{
    SaveDocument();
}

void ArveloMainFrame::OnSaveAs(wxCommandEvent& WXUNUSED(event))
{
    SaveDocumentAs();
}

bool ArveloMainFrame::SaveDocument()
{
    if (m_fileName.empty())
        return SaveDocumentAs();
    if (!ConfirmOverwriteChanged())
        return false;
    // Written again after another program removed it, the file is a new one:
    // no more readable than a new document's.
    const int modeLimit = wxFileExists(m_fileName) ? 07777 : CopyModeLimit();
    // A failed write skips the rest, so the document stays marked as modified.
    const bool saved = ReportFailure(this, [&] {
        m_core->SaveDocument(m_fileName, m_tree->GetRootItem(), m_fileType, modeLimit);
        m_core->SetModified(false);
        SetStatusText("<Save> " + m_fileName, 0);
        // Taken after the write, or the next Save would take our own change for another program's.
        InStepWithFile(ArveloFileIdentity::Of(m_fileName));
    });
    // A save that failed half-way through the file changed it too; that is
    // no change by another program for the next Save to ask about.
    if (saved)
        return true;
    // If the file is now gone, the old identity is kept, so the next Save can still tell that it
    // went missing.
    if (const ArveloFileIdentity now = ArveloFileIdentity::Of(m_fileName); now.IsKnown())
        m_fileIdentity = now;
    return false;
}

bool ArveloMainFrame::SaveDocumentAs()
{
    // Cancelling the dialog leaves the lambda without an error, so ReportFailure's result could
    // not tell a cancel from a save. This flag is set only after the file is written.
    bool saved = false;
    ReportFailure(this, [&] {
        m_tree->CheckNotEmpty();
        int type = m_fileType;
        const wxString name = m_documentFile.empty() ? wxString("Untitled.xml")
                                                     : wxFileName(m_documentFile).GetFullName();
        // No document file is passed, so the check against overwriting it is off: saving to the
        // document's own file is allowed here.
        const wxString path =
            AskSavePath(this, "Save document", m_wildcard, type, BesideDocument(name));
        if (path.empty())
            return;
        m_core->SaveDocument(path, m_tree->GetRootItem(), type, CopyModeLimit());
        m_core->SetModified(false);
        // Both names move to the new file only after the write succeeded; a failure leaves the
        // window bound as before.
        m_fileName = path;
        m_documentFile = path;
        m_fileType = type;
        SetStatusText("<Save> " + path, 0);
        InStepWithFile(ArveloFileIdentity::Of(path));
        saved = true;
    });
    return saved;
}
