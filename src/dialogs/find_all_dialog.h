#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/treebase.h>

#include "storage/note_search.h"

class wxButton;
class wxCheckBox;
class wxGauge;
class wxListEvent;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;
class wxTreeEvent;
class ArveloTextCtrl;
class ArveloTreeCtrl;
class ArveloVirtualList;

/// Find in all notes: a window that stays open beside the main window, lists
/// every match in the labels and notes with its node's path and line, and
/// takes the user to the one picked. The notes are copied in slices between
/// events and searched on a thread of their own: the window never stalls.
class ArveloFindAllDialog : public wxDialog
{
public:
    static constexpr const char* Name = "findInAllNotes";

    ArveloFindAllDialog(wxWindow* parent, ArveloTreeCtrl* tree, ArveloTextCtrl* editor);
    ~ArveloFindAllDialog() override;

    /// Starts a search for what the window holds; a pattern that cannot be
    /// used is told in the window, and nothing else changes.
    void Search();
    /// Stops a search that is running, keeping what it found.
    void StopSearch();
    bool IsSearching() const;
    /// Selects the hit's node in the tree and its match in the editor.
    void GoTo(long row);

    /// The longest the window held the interface thread at one time, since
    /// it was asked last.
    std::chrono::steady_clock::duration TakeLongestSlice();

    wxTextCtrl* GetPatternBox() const { return m_pattern; }
    wxCheckBox* GetMatchCaseBox() const { return m_matchCase; }
    wxCheckBox* GetWholeWordBox() const { return m_wholeWord; }
    wxCheckBox* GetRegexBox() const { return m_regex; }
    wxRadioBox* GetScopeBox() const { return m_scope; }
    wxCheckBox* GetUnderSelectedBox() const { return m_underSelected; }
    ArveloVirtualList* GetResults() const { return m_results; }
    /// What the window says of the search: counts, progress or a mistake.
    wxString GetMessage() const;

private:
    struct Running;
    struct Walk;

    void BuildControls();
    /// Sized and placed to leave the main window to be seen.
    void OpenBeside(wxWindow* main);
    /// The columns share the list's width as it grows.
    void FitColumns();
    wxString ResultText(long row, long column) const;
    /// A row for a node the pattern could not search, after the hits.
    wxString UnsearchedText(std::size_t at, long column) const;
    void StartWalk();
    /// Copies the node as the search sees it; its index in the search's list.
    std::size_t CopyNode(const wxTreeItemId& item, std::size_t parent);
    /// Copies nodes for about a slice's time; true when all are copied.
    bool WalkSlice();
    void StartThread();
    void TakeHits();
    void Finish();
    void SayCounts(const wxString& prefix);
    void SayMistake(const wxString& text);
    void LeaveSearching();

    void OnSearch(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnActivated(wxListEvent& event);
    /// Nodes deleted, or moved among their siblings: the results' nodes are
    /// no longer where the search found them.
    void OnTreeChanged(wxTreeEvent& event);
    void OnTreeDestroyed(wxWindowDestroyEvent& event);
    void OnShow(wxShowEvent& event);

    ArveloTreeCtrl* m_tree;
    ArveloTextCtrl* m_editor;
    wxTextCtrl* m_pattern = nullptr;
    wxCheckBox* m_matchCase = nullptr;
    wxCheckBox* m_wholeWord = nullptr;
    wxCheckBox* m_regex = nullptr;
    wxRadioBox* m_scope = nullptr;
    wxCheckBox* m_underSelected = nullptr;
    wxButton* m_searchButton = nullptr;
    wxButton* m_stopButton = nullptr;
    wxGauge* m_progress = nullptr;
    wxStaticText* m_message = nullptr;
    ArveloVirtualList* m_results = nullptr;
    wxTimer m_timer;

    std::unique_ptr<Running> m_search; // its thread ends before it goes
    std::unique_ptr<Walk> m_walk;      // while nodes are being copied
    /// The tree's nodes of the last search, in the order of the search's list.
    std::vector<wxTreeItemId> m_items;
    std::vector<NoteSearch::Hit> m_hits;
    /// Nodes of the search's list the pattern reached its limits in.
    std::vector<std::size_t> m_unsearched;
    std::size_t m_nodesWithHits = 0;
    /// A node was deleted since the search: its items may be gone.
    bool m_stale = false;
    std::chrono::steady_clock::duration m_longestSlice{};
    // The line of the row shown last, kept while its columns are asked for.
    mutable long m_shownRow = -1;
    mutable NoteSearch::Line m_shownLine;

    wxDECLARE_EVENT_TABLE();
};
