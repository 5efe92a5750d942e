#pragma once

#include <cstddef>
#include <vector>

#include <wx/dialog.h>

class wxMenu;
class wxMenuBar;
class wxTextCtrl;
class ArveloVirtualList;

/// Keyboard shortcuts: every command of the menu bar with its key and its
/// menu, read from the menus each time the window is opened, so that it
/// shows what they show; a filter box above the list narrows the rows.
class ArveloShortcutsDialog : public wxDialog
{
public:
    static constexpr const char* Name = "keyboardShortcuts";

    struct Row
    {
        wxString command;
        wxString key; // empty for a command without one
        wxString menu;
    };

    ArveloShortcutsDialog(wxWindow* parent, const wxMenuBar* menus);
    ~ArveloShortcutsDialog() override;

    /// Reads the menu bar's items again and lists those the filter keeps.
    void ReadMenus();
    /// The rows the filter keeps, in the menus' order.
    std::vector<Row> GetShownRows() const;

    wxTextCtrl* GetFilterBox() const { return m_filter; }
    ArveloVirtualList* GetList() const { return m_list; }

private:
    void AddItems(const wxMenu* menu, const wxString& menuName);
    void ApplyFilter();
    wxString RowText(long row, long column) const;

    const wxMenuBar* m_menus;
    wxTextCtrl* m_filter = nullptr;
    ArveloVirtualList* m_list = nullptr;
    std::vector<Row> m_rows;
    std::vector<std::size_t> m_shown;
};
