#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <wx/dialog.h>
#include <wx/treebase.h>

class wxListEvent;
class wxTextCtrl;
class ArveloTreeCtrl;
class ArveloVirtualList;
class NodeNameIndex;

/// Go to node: typing part of a node's name lists the nodes that match, best
/// first, with their paths; Enter picks the one selected in the list.
class ArveloGoToNodeDialog : public wxDialog
{
public:
    ArveloGoToNodeDialog(wxWindow* parent, ArveloTreeCtrl* tree);
    ~ArveloGoToNodeDialog() override;

    /// The node selected in the list, else the first listed; none for an empty list.
    wxTreeItemId GetChosen() const;

    wxTextCtrl* GetQueryBox() const { return m_query; }
    ArveloVirtualList* GetMatches() const { return m_matches; }
    /// Lists the nodes matching what the box holds.
    void Refine();

private:
    wxString MatchText(long row, long column) const;
    wxString PathOf(std::size_t index) const;
    void OnQueryChanged(wxCommandEvent& event);
    void OnQueryEnter(wxCommandEvent& event);
    void OnQueryKey(wxKeyEvent& event);
    void OnActivated(wxListEvent& event);

    wxTextCtrl* m_query = nullptr;
    ArveloVirtualList* m_matches = nullptr;
    std::unique_ptr<NodeNameIndex> m_names;
    std::vector<wxTreeItemId> m_items;
    std::vector<std::size_t> m_parents;
    std::vector<std::size_t> m_found;
};
