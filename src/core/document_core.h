#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/document_listener.h"
#include "core/xml_core.h"

class wxConfigBase;
class wxFrame;
class ArveloMenu;
class ArveloTextCtrl;
class ArveloTreeCtrl;

/// The document side of the main window: load, save, modified state,
/// the recent-file hand-off and the window geometry in the settings store.
class ArveloEdit;
class ArveloHistory;

class ArveloCore : public ArveloXMLCore
{
public:
    explicit ArveloCore(wxFrame* parent);
    ~ArveloCore();

    /// Takes the collaborators (not owned); 0.
    int Attach(ArveloMenu* menu, ArveloTreeCtrl* tree, ArveloTextCtrl* editor);
    /// Stores the geometry unless the preference says not to; -1 without a settings store.
    int SaveWindowSettings(int x, int y, int width, int height);
    /// Reads the geometry, defaults where absent; -1 (targets untouched) without a store.
    int LoadWindowSettings(int* x, int* y, int* width, int* height);
    /// Empties tree and editor and clears the modified flags; never asks, never
    /// throws. Listeners hear of the new state.
    void NewDocument();
    /// Replaces tree and editor with the file's document and enters the file in
    /// the recent list. The modified flags and the status text are the caller's.
    /// Throws a Warning ArveloException, leaving everything as it was, when the
    /// file cannot be read; WasDamaged tells of a partial read. Returns 0.
    int LoadDocument(const wxString& fileName);
    /// Writes item itself with everything below it (the hidden root: the whole
    /// document) to the file and enters it in the recent list; the editor's
    /// text is stored into its node first, and characters a notes file cannot
    /// hold leave the tree as they left the file (the user is told). The modified flags and the
    /// status text are the caller's. Throws a Warning ArveloException, the file as it was, when the
    /// save fails. Returns 0. The file keeps no permission outside modeLimit.
    int SaveDocument(const wxString& fileName, const wxTreeItemId& item, int fileType,
                     int modeLimit = 07777);
    /// True when the document may be dropped: unmodified, the user answered
    /// Yes to the question, or answered Save and the save command saved it
    /// (any other answer keeps it). Changes nothing but through that command.
    bool ConfirmDiscard();
    /// What the question's Save button runs: true once the document is saved.
    /// Without one the question offers no Save.
    void SetSaveCommand(std::function<bool()> save) { m_save = std::move(save); }
    /// Sets the tree's flag; clearing it also clears the editor's. Listeners
    /// hear of the new state, but not of a change: that is DocumentChanged.
    void SetModified(bool flag);
    /// The tree's flag or the editor's.
    bool IsModified() const;

    /// Every change the user makes to the document comes through here, once
    /// made: edit, which describes it, goes into the history, so that Undo
    /// takes it back, and every listener hears of it, so that no kind of
    /// change can slip past the title, the recovery copy or the history. A
    /// change without an edit marks the document modified until saved.
    void DocumentChanged(ArveloChange change, std::unique_ptr<ArveloEdit> edit = nullptr);
    /// Takes back the last change, selecting the node it acts on; false
    /// when there is none. Listeners hear of it as of any change.
    bool Undo();
    /// Makes again the last change taken back; false when there is none.
    bool Redo();
    const ArveloHistory& GetHistory() const { return *m_history; }
    /// The listener (not owned) hears from now on until removed.
    void AddListener(ArveloDocumentListener* listener);
    void RemoveListener(ArveloDocumentListener* listener);

private:
    /// How many of the nodes that lost characters a save names.
    static constexpr std::size_t MaxNamedNodes = 5;

    void ReportDropped();
    void TellModifiedChanged();
    void TellChanged(ArveloChange change);
    void OnNoteModified(int modification);

    ArveloMenu* m_menu;
    ArveloTreeCtrl* m_treeCtrl;
    ArveloTextCtrl* m_editor;
    wxFrame* m_parent;
    wxConfigBase* m_config;
    std::vector<ArveloDocumentListener*> m_listeners;
    std::unique_ptr<ArveloHistory> m_history;
    std::function<bool()> m_save;
};
