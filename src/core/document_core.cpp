/*
 * Keeps the document's state in step between the tree, the editor, the undo history and the
 * listeners. A tree command hands its finished edit to DocumentChanged; typing arrives there from
 * the editor's modified event by way of OnNoteModified. The edit is recorded first and the
 * listeners are told after, and Undo and Redo tell them in the same way. Loading and saving wrap
 * the base class's XML work with the busy cursor, the recent list and the report of dropped
 * characters. Attach has to run before the document methods, because it creates the history they
 * use.
 */
#include "core/document_core.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "commands/menu.h"
#include "core/failure_report.h"
#include "core/settings_keys.h"
#include "history/edit.h"
#include "history/history.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Ends the busy cursor however the load or save leaves.
class BusyCursorScope
{
public:
    BusyCursorScope() { wxBeginBusyCursor(); }
    ~BusyCursorScope() { wxEndBusyCursor(); }
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;
};
} // namespace

ArveloCore::ArveloCore(wxFrame* parent)
    : m_menu(nullptr), m_treeCtrl(nullptr), m_editor(nullptr), m_parent(parent),
      m_config(wxConfigBase::Get())
{
}

// Defined here, where ArveloHistory is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
ArveloCore::~ArveloCore() = default;

int ArveloCore::Attach(ArveloMenu* menu, ArveloTreeCtrl* tree, ArveloTextCtrl* editor)
{
    m_menu = menu;
    m_treeCtrl = tree;
    m_editor = editor;
    m_history = std::make_unique<ArveloHistory>(tree, editor);
    // The hooks look up m_history when they run and hold a bare this, so they may be called only
    // while this object lives.
    tree->SetCommitHook([this] { m_history->CommitTyping(); });
    editor->SetReplaceHook([this] { m_history->DropTyping(); });
    editor->Bind(wxEVT_STC_MODIFIED, [this](wxStyledTextEvent& event) {
        event.Skip();
        OnNoteModified(event.GetModificationType());
    });
    return SetTree(tree);
}

int ArveloCore::SaveWindowSettings(int x, int y, int width, int height)
{
    if (!m_config)
        return -1;
    // An absent preference reads as 1, so the geometry is stored by default. Declining returns 0
    // just as storing does; only a missing settings store gives -1.
    if (m_config->ReadLong(SettingsKey::SavePrefsOnExit, 1) != 1)
        return 0;
    m_config->Write(SettingsKey::PosX, x);
    m_config->Write(SettingsKey::PosY, y);
    m_config->Write(SettingsKey::DimX, width);
    m_config->Write(SettingsKey::DimY, height);
    return 0;
}

int ArveloCore::LoadWindowSettings(int* x, int* y, int* width, int* height)
{
    if (!m_config)
        return -1;
    *x = static_cast<int>(m_config->ReadLong(SettingsKey::PosX, DefaultGeometry::X));
    *y = static_cast<int>(m_config->ReadLong(SettingsKey::PosY, DefaultGeometry::Y));
    *width = static_cast<int>(m_config->ReadLong(SettingsKey::DimX, DefaultGeometry::Width));
    *height = static_cast<int>(m_config->ReadLong(SettingsKey::DimY, DefaultGeometry::Height));
    return 0;
}

void ArveloCore::NewDocument()
{
    m_treeCtrl->Clear();
    m_treeCtrl->AddRoot("ARVr");
    // Reset after Clear and AddRoot, so that a mark either of them leaves does not outlast the
    // call. Listeners are told last and find the new root and the emptied history.
    m_treeCtrl->m_modified = false;
    m_history->Clear();
    TellModifiedChanged();
}

int ArveloCore::LoadDocument(const wxString& fileName)
{
    BusyCursorScope busy;
    int result = LoadXML(fileName);
    // The recorded edits refer to the tree as it was before the load. If LoadXML throws, this line
    // is skipped and the old history stays.
    m_history->Clear();
    if (result == 0 && m_menu)
    {
        m_menu->AddHistoryFile(fileName);
        m_menu->UpdateHistoryMenu();
    }
    return result;
}

int ArveloCore::SaveDocument(const wxString& fileName, const wxTreeItemId& item, int fileType,
                             int modeLimit)
{
    int result;
    {
        // The inner block ends the busy cursor before any report of dropped characters is shown.
        BusyCursorScope busy;
        result = SaveXML(fileName, item, fileType, modeLimit);
        if (result == 0 && m_menu)
        {
            m_menu->AddHistoryFile(fileName);
            m_menu->UpdateHistoryMenu();
        }
    }
    if (GetDroppedCount() > 0)
        ReportDropped();
    return result;
}

void ArveloCore::ReportDropped()
{
    const std::vector<wxString>& nodes = GetDroppedNodes();
    wxString where;
    // With seven nodes the first five are quoted by name and " and 2 more" follows.
    const std::size_t named = std::min<std::size_t>(nodes.size(), MaxNamedNodes);
    for (std::size_t i = 0; i < named; ++i)
        where += (i > 0 ? ", \"" : "\"") + nodes[i] + "\"";
    if (nodes.size() > named)
        where += wxString::Format(" and %zu more", nodes.size() - named);
    const wxString message =
        wxString::Format("%zu characters that a notes file cannot hold (control characters "
                         "such as form feed or escape) were left out of it.\n",
                         GetDroppedCount()) +
        (nodes.size() == 1 ? "Node: " : "Nodes: ") + where;
    // The exception is built only to carry the message and its level; it is not thrown, so
    // SaveDocument still returns its result.
    ReportException(ArveloException(message, ArveloException::Warning), m_parent, false);
}

bool ArveloCore::ConfirmDiscard()
{
    if (!IsModified())
        return true;
    // Save is the toolkit's third button beside Yes and No that is no
    // Cancel: Escape and the close box must still answer No.
    wxMessageDialog dialog(
        m_parent, "Document modified.\nAre you sure you want to continue without saving?",
        "Information", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION | (m_save ? wxHELP : 0));
    if (m_save)
        dialog.SetHelpLabel("&Save");
    // Only a plain Yes may drop the work, or a save that kept it.
    const int answer = dialog.ShowModal();
    // A save that fails or is cancelled returns false, and the document is kept.
    if (answer == wxID_HELP && m_save)
        return m_save();
    return answer == wxID_YES;
}

void ArveloCore::SetModified(bool flag)
{
    m_treeCtrl->m_modified = flag;
    // Clearing covers all three marks that IsModified reads: the tree's flag, the editor's and the
    // history's save point. Setting the flag leaves the other two alone.
    if (!flag)
    {
        m_editor->DiscardEdits();
        m_history->MarkSaved();
    }
    TellModifiedChanged();
}

// One mark out of three is enough. A change made without an edit sets the tree's flag, which Undo
// does not clear, so the document then counts as modified even back at the save point.
bool ArveloCore::IsModified() const
{
    // Typing counts through the history; the editor's own mark is for text
    // set from outside it.
    return m_treeCtrl->m_modified || !m_history->IsAtSavePoint() || m_editor->IsModified();
}

void ArveloCore::DocumentChanged(ArveloChange change, std::unique_ptr<ArveloEdit> edit)
{
    // Typing is always in the history, a step at a time, or part of the
    // step under way.
    if (edit)
        m_history->Record(std::move(edit));
    else if (change != ArveloChange::NoteText)
        m_treeCtrl->m_modified = true;
    // Told after the recording, so a listener that asks IsModified gets the new answer. Note text
    // without an edit records nothing, yet is still announced.
    TellChanged(change);
}

void ArveloCore::OnNoteModified(int modification)
{
    // Styling changes are ignored, and so is text altered by the component's own undo or redo,
    // which does not carry the user flag.
    if (!(modification & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) ||
        !(modification & wxSTC_PERFORMED_USER))
        return;
    // The component sets the start flag on the first change of an undo step. If "abc" is typed as
    // one step, "a" brings a new typing edit, while "b" and "c" pass null and only notify.
    DocumentChanged(ArveloChange::NoteText,
                    modification & wxSTC_STARTACTION ? m_history->NewTyping() : nullptr);
}

bool ArveloCore::Undo()
{
    // The history keeps ownership of the edit; null means there was nothing to take back, and no
    // listener is called.
    const ArveloEdit* edit = m_history->Undo();
    if (edit)
        TellChanged(edit->IsTyping() ? ArveloChange::NoteText : ArveloChange::Tree);
    return edit != nullptr;
}

bool ArveloCore::Redo()
{
    const ArveloEdit* edit = m_history->Redo();
    if (edit)
        TellChanged(edit->IsTyping() ? ArveloChange::NoteText : ArveloChange::Tree);
    return edit != nullptr;
}

void ArveloCore::TellChanged(ArveloChange change)
{
    // Called in the order they were added. A listener must not add or remove listeners from within
    // the call, as that would disturb this loop.
    for (ArveloDocumentListener* listener : m_listeners)
        listener->OnDocumentChanged(change);
}

void ArveloCore::TellModifiedChanged()
{
    for (ArveloDocumentListener* listener : m_listeners)
        listener->OnModifiedChanged();
}

void ArveloCore::AddListener(ArveloDocumentListener* listener)
{
    // A second add of the same listener does nothing, so it hears each change once and one removal
    // is enough.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void ArveloCore::RemoveListener(ArveloDocumentListener* listener)
{
    // Removing an unknown listener has no effect. Only bare pointers are held, so a listener must
    // be removed before it is destroyed.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}
