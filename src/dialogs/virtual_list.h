#pragma once

#include <functional>

#include <wx/listctrl.h>

/// A list in report view that holds no rows itself: it asks for the text of
/// the rows it shows, so that a hundred thousand rows cost nothing to add.
class ArveloVirtualList : public wxListCtrl
{
public:
    using TextOf = std::function<wxString(long row, long column)>;

    ArveloVirtualList(wxWindow* parent, TextOf textOf);
    ~ArveloVirtualList() override;

    /// Shows the column in bold on a highlighted background, as a found match.
    void MarkColumn(long column);
    /// Selects and focuses one row alone and scrolls to it.
    void SelectOnly(long row);
    /// The first selected row, or -1.
    long GetSelectedRow() const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;

private:
    TextOf m_textOf;
    long m_marked = -1;
    mutable wxItemAttr m_markedAttr;
};
