/*
 * Lets the user pick a tree node by typing part of its name. The constructor walks the tree once
 * and records items, parents and names under one common index, so the tree must not change while
 * the dialog is open. Each change of the query replaces the found indexes, which the list turns
 * into names and paths as it draws. Enter or activating a row ends the dialog with wxID_OK, and
 * GetChosen then gives the node.
 */
#include "dialogs/go_to_node_dialog.h"

#include <string>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/close_on_escape.h"
#include "dialogs/virtual_list.h"
#include "storage/node_name_index.h"
#include "storage/utf8.h"
#include "workspace/tree_ctrl.h"
#include "workspace/tree_walk.h"

namespace
{
// The largest std::size_t, which cannot occur as an index into the vectors.
constexpr std::size_t NoParent = static_cast<std::size_t>(-1);
}

ArveloGoToNodeDialog::ArveloGoToNodeDialog(wxWindow* parent, ArveloTreeCtrl* tree)
    : wxDialog(parent, wxID_ANY, "Go to node", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // Every node in the tree's order, with the index of its parent.
    std::vector<std::string> names;
    // The indexes of the nodes on the path to the one visited last, topmost first.
    std::vector<std::size_t> lastAt;
    ArveloTreeWalk walk(*tree, tree->GetRootItem());
    for (wxTreeItemId item = walk.Next(); item.IsOk(); item = walk.Next())
    {
        // Cuts the path back to the present node's ancestors, leaving its parent last. For A, with
        // B and C under it, then D, the parents become NoParent, 0, 0 and NoParent.
        lastAt.resize(walk.Depth());
        m_parents.push_back(lastAt.empty() ? NoParent : lastAt.back());
        lastAt.push_back(m_items.size());
        m_items.push_back(item);
        names.push_back(ToUtf8(tree->GetItemText(item)));
    }
    m_names = std::make_unique<NodeNameIndex>(std::move(names));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "&Type part of a node's name:"), 0,
               wxLEFT | wxRIGHT | wxTOP, 5);
    m_query = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_PROCESS_ENTER);
    m_query->Bind(wxEVT_TEXT, &ArveloGoToNodeDialog::OnQueryChanged, this);
    m_query->Bind(wxEVT_TEXT_ENTER, &ArveloGoToNodeDialog::OnQueryEnter, this);
    m_query->Bind(wxEVT_KEY_DOWN, &ArveloGoToNodeDialog::OnQueryKey, this);
    sizer->Add(m_query, 0, wxEXPAND | wxALL, 5);
    m_matches = new ArveloVirtualList(
        this, [this](long row, long column) { return MatchText(row, column); });
    m_matches->InsertColumn(0, "Node", wxLIST_FORMAT_LEFT, 200);
    m_matches->InsertColumn(1, "Path", wxLIST_FORMAT_LEFT, 400);
    m_matches->SetMinSize(wxSize(620, 320));
    m_matches->Bind(wxEVT_LIST_ITEM_ACTIVATED, &ArveloGoToNodeDialog::OnActivated, this);
    sizer->Add(m_matches, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizerAndFit(sizer);
    CloseOnEscape(this);
    m_query->SetFocus();
}

ArveloGoToNodeDialog::~ArveloGoToNodeDialog() = default;

void ArveloGoToNodeDialog::Refine()
{
    m_found = m_names->Find(ToUtf8(m_query->GetValue()));
    m_matches->SetItemCount(static_cast<long>(m_found.size()));
    // The count can stay the same while the rows differ, so the list is redrawn regardless.
    m_matches->Refresh();
    if (!m_found.empty())
        m_matches->SelectOnly(0);
}

// Falls back to the first match when no valid row is selected, and gives an invalid item when
// nothing was found.
wxTreeItemId ArveloGoToNodeDialog::GetChosen() const
{
    if (m_found.empty())
        return wxTreeItemId();
    long row = m_matches->GetSelectedRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_found.size())
        row = 0;
    return m_items[m_found[row]];
}

wxString ArveloGoToNodeDialog::PathOf(std::size_t index) const
{
    wxString path;
    // Climbs from the parent, putting each name in front: a node C in A / B gives "A / B". Parents
    // are recorded before their children, so the index falls with each step and the loop ends.
    for (std::size_t at = m_parents[index]; at != NoParent; at = m_parents[at])
        path = wxString::FromUTF8(m_names->Name(at).data(), m_names->Name(at).size()) +
               (path.empty() ? "" : " / ") + path;
    return path;
}

wxString ArveloGoToNodeDialog::MatchText(long row, long column) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_found.size())
        return wxString();
    const std::size_t index = m_found[row];
    if (column == 0)
        return wxString::FromUTF8(m_names->Name(index).data(), m_names->Name(index).size());
    return PathOf(index);
}

void ArveloGoToNodeDialog::OnQueryChanged(wxCommandEvent& WXUNUSED(event))
{
    Refine();
}

void ArveloGoToNodeDialog::OnQueryEnter(wxCommandEvent& WXUNUSED(event))
{
    // With no match Enter does nothing, and the dialog stays open for another try.
    if (GetChosen().IsOk())
        EndModal(wxID_OK);
}

void ArveloGoToNodeDialog::OnQueryKey(wxKeyEvent& event)
{
    // The arrows walk the list while the typing stays in the box.
    const int key = event.GetKeyCode();
    // Skipped keys reach the text box, which needs them for typing and moving the cursor.
    if ((key != WXK_DOWN && key != WXK_UP) || m_found.empty())
        return event.Skip();
    const long row = m_matches->GetSelectedRow();
    const long last = static_cast<long>(m_found.size()) - 1;
    // Stops at both ends instead of wrapping. With no row selected, a row of -1, either arrow
    // leads to row 0.
    m_matches->SelectOnly(key == WXK_DOWN ? std::min(row + 1, last) : std::max(row - 1, 0L));
}

void ArveloGoToNodeDialog::OnActivated(wxListEvent& WXUNUSED(event))
{
    if (GetChosen().IsOk())
        EndModal(wxID_OK);
}
