/*
 * Provides a single-selection list whose cell texts come from a callback at the time they are
 * drawn. The owner sets the row count with SetItemCount and refreshes the list when the data
 * behind the callback changes.
 */
#include "dialogs/virtual_list.h"

#include <wx/settings.h>

ArveloVirtualList::ArveloVirtualList(wxWindow* parent, TextOf textOf)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      m_textOf(std::move(textOf))
{
}

ArveloVirtualList::~ArveloVirtualList() = default;

void ArveloVirtualList::MarkColumn(long column)
{
    m_marked = column;
    wxFont bold = GetFont();
    bold.MakeBold();
    m_markedAttr.SetFont(bold);
    // The desktop's own colours for highlighted text, light or dark.
    m_markedAttr.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    m_markedAttr.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
}

void ArveloVirtualList::SelectOnly(long row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    // The old selection is cleared first, each search going on from the row just cleared, so that
    // row ends up as the only one selected.
    for (long selected = GetSelectedRow(); selected != -1;
         selected = GetNextItem(selected, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(row);
}

long ArveloVirtualList::GetSelectedRow() const
{
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

wxString ArveloVirtualList::OnGetItemText(long item, long column) const
{
    return m_textOf ? m_textOf(item, column) : wxString();
}

wxItemAttr* ArveloVirtualList::OnGetItemColumnAttr(long item, long column) const
{
    // m_marked starts at -1, which matches no column, so nothing is highlighted before MarkColumn.
    // The list keeps ownership of the returned attribute.
    if (column == m_marked)
        return &m_markedAttr;
    return wxListCtrl::OnGetItemColumnAttr(item, column);
}
