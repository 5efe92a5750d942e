#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <wx/frame.h>

#include "core/document_listener.h"
#include "storage/file_identity.h"
#include "storage/tree_exchange.h"
#include "workspace/find_bar.h"

class wxPrintData;
class wxStatusBar;
class wxToolBar;
class wxTreeEvent;
class wxTreeItemId;
class wxUpdateUIEvent;
class ArveloCore;
class ArveloMenu;
class ArveloRecovery;
class ArveloTextCtrl;
class ArveloTreeCtrl;
class ArveloWhenUp;

/// The main window: builds and owns the user interface and the document,
/// receives every command and decides whether the program may close.
class ArveloMainFrame : public wxFrame, public ArveloDocumentListener
{
public:
    enum
    {
        ID_PREFERENCES = 1040,
        ID_NODE_INFO = 1060,
        ID_INSERT_NODE = 1061,
        ID_DELETE_NODE = 1062,
        ID_SORT_CHILDREN = 1067,
        ID_SAVE_SUB_TREE = 1068,
        ID_EXPORT_NOTE = 1080,
        // Beyond the original command set, clear of its identifiers.
        ID_RENAME_NODE = 1090,
        ID_INSERT_SIBLING = 1091,
        ID_MOVE_UP = 1092,
        ID_MOVE_DOWN = 1093,
        ID_MOVE_LEFT = 1094,
        ID_MOVE_RIGHT = 1095,
        ID_FIND_ALL = 1120,
        ID_GO_TO_NODE = 1121,
        ID_UNDO = 1100,
        ID_REDO = 1101,
        ID_CUT_NODE = 1110,
        ID_COPY_NODE = 1111,
        ID_PASTE_NODE = 1112,
        ID_DUPLICATE_NODE = 1113,
        ID_FIND = 1130,
        ID_FIND_NEXT = ArveloFindBar::ID_FIND_NEXT,
        ID_FIND_PREVIOUS = ArveloFindBar::ID_FIND_PREVIOUS,
        ID_REPLACE = 1133,
        ID_EXPORT_TREE = 1150,
        ID_IMPORT = 1151,
        ID_KEYBOARD_SHORTCUTS = 1170,
        ID_PRINT_TREE = 1180,
        ID_PREVIEW_TREE = 1181,
        ID_ZOOM_IN = 1160,
        ID_ZOOM_OUT = 1161,
        ID_ZOOM_NORMAL = 1162,
        ID_WORD_WRAP = 1163,
        // The recent-file entries; five are in use, the sixth is reserved.
        ID_HISTORY_FIRST = 1201,
        ID_HISTORY_LAST = 1206
    };

    explicit ArveloMainFrame(const wxString& title);
    ~ArveloMainFrame() override;

    ArveloCore* GetCore() const { return m_core.get(); }
    ArveloMenu* GetMenu() const { return m_menu; }
    ArveloTreeCtrl* GetTree() const { return m_tree; }
    ArveloTextCtrl* GetEditor() const { return m_editor; }
    ArveloFindBar* GetFindBar() const { return m_findBar; }
    wxPrintData* GetPrintData() const { return m_printData.get(); }
    const wxString& GetFileName() const { return m_fileName; }
    int GetFileType() const { return m_fileType; }
    /// The file as the document last read or wrote it.
    const ArveloFileIdentity& GetFileIdentity() const { return m_fileIdentity; }
    ArveloRecovery* GetRecovery() const { return m_recovery.get(); }
    /// Makes the document one of the file's, as a load would.
    void BindToFile(const wxString& fileName, int fileType, const ArveloFileIdentity& identity);
    const wxString& GetWildcard() const { return m_wildcard; }
    /// Opens a file named outside the window, as Open does the one picked in
    /// its dialog: asks about unsaved changes first, reports any failure.
    /// True when the file became the document.
    bool OpenFile(const wxString& path);
    wxRect GetStartupGeometry() const { return wxRect(m_posX, m_posY, m_dimX, m_dimY); }
    /// Told by the toolkit's map and configure signals: notes when the
    /// window is first up at its place.
    void CheckInPlace();
    /// Where the window's frame is on the screen, as the next start puts it.
    wxPoint PlaceOnScreen() const;
    /// Runs action from the event loop once the window is up for the user:
    /// at its place with the focus under a window manager.
    void CallWhenUp(std::function<void()> action);

    void OnDocumentChanged(ArveloChange change) override;
    void OnModifiedChanged() override;

    void OnCloseWindow(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);

    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnOpenRecent(wxCommandEvent& event);
    void OnInsertNode(wxCommandEvent& event);
    void OnDeleteNode(wxCommandEvent& event);
    void OnSortChildren(wxCommandEvent& event);
    void OnSaveSubTree(wxCommandEvent& event);
    void OnRenameNode(wxCommandEvent& event);
    void OnInsertSibling(wxCommandEvent& event);
    /// Move up, down, left and right, told apart by the event's id.
    void OnMoveNode(wxCommandEvent& event);
    /// A move that cannot act (Move up on a first child) is disabled.
    void OnUpdateMoveNode(wxUpdateUIEvent& event);
    void OnCutNode(wxCommandEvent& event);
    void OnCopyNode(wxCommandEvent& event);
    void OnPasteNode(wxCommandEvent& event);
    void OnDuplicateNode(wxCommandEvent& event);
    /// A right-click on a node: the Tree menu's commands, for that node.
    void OnTreeItemMenu(wxTreeEvent& event);
    /// Delete and Insert in the tree act as Delete node and Insert node.
    void OnTreeKey(wxTreeEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnEndDrag(wxTreeEvent& event);
    void OnExportNote(wxCommandEvent& event);
    void OnFindAll(wxCommandEvent& event);
    void OnGoToNode(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    /// Undo and Redo of the editor's context menu act as the Edit menu's.
    void OnUpdateHistoryCommand(wxUpdateUIEvent& event);
    /// Find and Replace open the bar; the others come from it or the menu.
    void OnFind(wxCommandEvent& event);
    void OnReplace(wxCommandEvent& event);
    void OnFindAsTyped(wxCommandEvent& event);
    /// Find next and Find previous, told apart by the event's id.
    void OnFindAgain(wxCommandEvent& event);
    void OnReplaceOne(wxCommandEvent& event);
    void OnReplaceInNote(wxCommandEvent& event);
    void OnReplaceEverywhere(wxCommandEvent& event);
    void OnExportTree(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    enum class ExportScope
    {
        SelectedBranch,
        WholeDocument
    };
    /// What Export tree does once path and format are chosen: the selected
    /// branch (the whole document when nothing is selected), or the whole
    /// document. Throws a Warning when the export cannot be written; the
    /// document is not changed. The file keeps no permission the document's
    /// file lacks.
    void ExportTree(const wxString& path, TreeExchange::Format format,
                    ExportScope scope = ExportScope::SelectedBranch);
    /// What Import does once path is chosen: its nodes become the last
    /// children of parent, one undoable change. Throws a Warning, changing
    /// nothing, when path cannot be read.
    void Import(const wxString& path, const wxTreeItemId& parent);
    /// Zoom in, Zoom out and Normal size, told apart by the event's id.
    void OnZoom(wxCommandEvent& event);
    /// A zoom that cannot act (Normal size at the normal size) is disabled.
    void OnUpdateZoom(wxUpdateUIEvent& event);
    void OnWordWrap(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    /// The editor and the tree in the fonts the settings store keeps.
    void ApplyFonts();
    /// The editor's Markdown in colours or plain, as the settings store keeps it.
    void ApplyMarkdownColours();
    void OnNodeInfo(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPrintSetup(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    /// Print tree and Preview tree: a branch or the whole document, as asked.
    void OnPrintTree(wxCommandEvent& event);
    void OnPreviewTree(wxCommandEvent& event);
    /// Nothing to print in an empty tree.
    void OnUpdatePrintTree(wxUpdateUIEvent& event);
    /// The nodes Print tree prints: the selected branch (the whole document
    /// when nothing is selected), or the whole document, unsaved edits included.
    NotesDocument PrintedTree(ExportScope scope) const;
    void OnAbout(wxCommandEvent& event);
    /// One window, shown again and raised when it is open already.
    void OnKeyboardShortcuts(wxCommandEvent& event);

private:
    void Build();
    void BuildToolBar();
    /// The editor's zoom and wrapping as the settings store keeps them; a
    /// later change of either is stored at once.
    void ApplyViewSettings();
    /// The file's name and a mark for unsaved changes, as desktop programs show them.
    void UpdateTitle();
    /// Undo and Redo say what they would take back, and are off with nothing to.
    void UpdateHistoryItems();
    void OnLabelEdited(wxTreeEvent& event);
    /// The document now matches its file, or is new: remembers the file's
    /// identity and drops the recovery copy.
    void InStepWithFile(const ArveloFileIdentity& identity);
    /// True when Save may write: the file is as last seen, or the user says so.
    bool ConfirmOverwriteChanged();
    void BecomeInPlace();
    void HoldContentUntilSized();
    void KeepPlaceWhenMapped();
    /// Loads a file as the document; false, with the failure reported, when it could not.
    bool OpenDocument(const wxString& path, int fileType);
    /// Save and Save as; true once the document is in its file.
    bool SaveDocument();
    bool SaveDocumentAs();
    /// The permissions a file made from the document may have at most: the
    /// document file's own, 0600 for a document never saved.
    int CopyModeLimit() const;
    /// The document file's name without folder and extension; "Notes" without a file.
    wxString DocumentTitle() const;
    /// The document file's folder; empty without a file.
    wxString DocumentFolder() const;
    /// name in the document file's folder; name alone without a file.
    wxString BesideDocument(const wxString& name) const;

    // The program's name, which the title always ends with.
    wxString m_appTitle;
    ArveloMenu* m_menu;
    ArveloTextCtrl* m_editor;
    ArveloTreeCtrl* m_tree;
    ArveloFindBar* m_findBar = nullptr;
    std::unique_ptr<ArveloCore> m_core;
    wxToolBar* m_toolBar;
    wxStatusBar* m_statusBar;
    std::unique_ptr<wxPrintData> m_printData;
    wxString m_fileName;
    // The file the document last came from or went to, also when Save may
    // not write it (read only in part): copies are never to replace it.
    wxString m_documentFile;
    wxString m_wildcard;
    int m_fileType;
    int m_posX;
    int m_posY;
    int m_dimX;
    int m_dimY;
    // Taken as the window closes, while the display still shows it.
    std::optional<wxPoint> m_placeAtClose;
    bool m_inPlace = false;
    ArveloFileIdentity m_fileIdentity;
    std::unique_ptr<ArveloRecovery> m_recovery;
    std::unique_ptr<ArveloWhenUp> m_whenUp;

    wxDECLARE_EVENT_TABLE();
};
