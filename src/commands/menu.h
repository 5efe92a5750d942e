#pragma once

#include <wx/accel.h>
#include <wx/arrstr.h>
#include <wx/menu.h>

class wxConfigBase;

/// The main window's menu bar and the list of recently used notes files.
class ArveloMenu : public wxMenuBar
{
public:
    static constexpr int MaxHistory = 5;

    ArveloMenu();
    ~ArveloMenu() override;

    /// Puts the file last in the list, stored at once; -1 for an empty name.
    int AddHistoryFile(const wxString& fileName);
    /// The entry at index, or an empty string past the end of the list.
    wxString GetHistoryFile(unsigned int index) const;
    /// Drops every entry of the file, stored at once; -1 for an empty name.
    int RemoveHistoryFile(const wxString& fileName, bool update);
    int UpdateHistoryMenu();
    int LoadHistory();
    int SaveHistory();

    /// The keys of the move, undo and redo items, as the window's own table
    /// of keys.
    wxAcceleratorTable GetMoveKeys() const;
    /// Undo and Redo name what they would take back or make again; an item
    /// with nothing to act on is disabled.
    void ShowHistory(const wxString& undoName, const wxString& redoName);

    wxMenu* GetFileMenu() const { return m_fileMenu; }
    wxMenu* GetTreeMenu() const { return m_treeMenu; }
    const wxArrayString& GetHistory() const { return m_history; }

private:
    wxMenu* NewMenu(const char* suffix);
    bool DropFromHistory(const wxString& fileName);
    void StoreHistory();

    wxMenu* m_fileMenu;
    wxMenu* m_editMenu;
    wxMenu* m_treeMenu;
    wxMenu* m_noteMenu;
    wxMenu* m_helpMenu;
    wxConfigBase* m_config;
    wxArrayString m_history;
    unsigned int m_historyPos;
};
