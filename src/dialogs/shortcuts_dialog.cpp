/*
 * Lists the menu bar's commands with their keys and narrows the list as the user types. ReadMenus
 * walks the menus into m_rows, and ApplyFilter then collects the indices of the matching rows in
 * m_shown. The virtual list stores no text: it calls RowText, which goes through m_shown to
 * m_rows. Because m_shown holds indices, it has to be rebuilt whenever m_rows changes, which is
 * why ReadMenus ends with ApplyFilter.
 */
#include "dialogs/shortcuts_dialog.h"

#include <memory>

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "app/main_frame.h"
#include "dialogs/close_on_escape.h"
#include "dialogs/virtual_list.h"

namespace
{
// The key the item shows: its accelerator, or else the key the menu's label
// shows without one (the tree's Insert and Delete, which the tree takes
// itself).
wxString KeyOf(const wxMenuItem* item)
{
    // GetAccel returns a new object that the caller owns, or null if the item has no accelerator.
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (accel && accel->IsOk())
        return accel->ToString();
#ifdef __WXGTK__
    GtkWidget* widget = item->GetMenuItem();
    GtkWidget* label = widget ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
    if (label && GTK_IS_ACCEL_LABEL(label))
    {
        guint key = 0;
        GdkModifierType mods = GdkModifierType(0);
        gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &mods);
        // A key of 0 means the label has no accelerator set; the result is then the empty string.
        if (key != 0)
        {
            // GTK allocates this text for the caller, so it is copied into a wxString and then
            // released with g_free.
            gchar* text = gtk_accelerator_get_label(key, mods);
            const wxString shown = wxString::FromUTF8(text);
            g_free(text);
            return shown;
        }
    }
#endif
    return wxString();
}

bool IsRecentFile(int id)
{
    return id >= ArveloMainFrame::ID_HISTORY_FIRST && id <= ArveloMainFrame::ID_HISTORY_LAST;
}
} // namespace

ArveloShortcutsDialog::ArveloShortcutsDialog(wxWindow* parent, const wxMenuBar* menus)
    : wxDialog(parent, wxID_ANY, "Keyboard shortcuts", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, Name),
      m_menus(menus)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "&Filter by command, key or menu:"), 0,
               wxLEFT | wxRIGHT | wxTOP, 5);
    m_filter = new wxTextCtrl(this, wxID_ANY);
    m_filter->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ApplyFilter(); });
    sizer->Add(m_filter, 0, wxEXPAND | wxALL, 5);
    m_list =
        new ArveloVirtualList(this, [this](long row, long column) { return RowText(row, column); });
    m_list->InsertColumn(0, "Command", wxLIST_FORMAT_LEFT, 260);
    m_list->InsertColumn(1, "Key", wxLIST_FORMAT_LEFT, 160);
    m_list->InsertColumn(2, "Menu", wxLIST_FORMAT_LEFT, 100);
    m_list->SetMinSize(wxSize(540, 440));
    sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizerAndFit(sizer);
    CloseOnEscape(this);
    CentreOnParent();
    // Has to follow the creation of both controls, since ApplyFilter reads the filter box and sets
    // the list's row count.
    ReadMenus();
    m_filter->SetFocus();
}

ArveloShortcutsDialog::~ArveloShortcutsDialog() = default;

void ArveloShortcutsDialog::ReadMenus()
{
    m_rows.clear();
    for (size_t pos = 0; pos < m_menus->GetMenuCount(); ++pos)
        AddItems(m_menus->GetMenu(pos), wxStripMenuCodes(m_menus->GetMenuLabel(pos)));
    ApplyFilter();
}

// Recurses into submenus but passes the same name on, so a nested command is listed under its
// top-level menu. A submenu's own entry gets no row.
void ArveloShortcutsDialog::AddItems(const wxMenu* menu, const wxString& menuName)
{
    for (const wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator() || IsRecentFile(item->GetId()))
            continue;
        if (const wxMenu* sub = item->GetSubMenu())
        {
            AddItems(sub, menuName);
            continue;
        }
        m_rows.push_back({item->GetItemLabelText(), KeyOf(item), menuName});
    }
}

void ArveloShortcutsDialog::ApplyFilter()
{
    // Trimming and lower-casing make the match ignore case and outer spaces: " Ctrl+S " becomes
    // "ctrl+s" and finds a key shown as "Ctrl+S". Text of spaces alone becomes empty and keeps all
    // rows.
    const wxString wanted = m_filter->GetValue().Strip(wxString::both).Lower();
    m_shown.clear();
    for (size_t n = 0; n < m_rows.size(); ++n)
    {
        const Row& row = m_rows[n];
        if (wanted.empty() || row.command.Lower().Contains(wanted) ||
            row.key.Lower().Contains(wanted) || row.menu.Lower().Contains(wanted))
            m_shown.push_back(n);
    }
    m_list->SetItemCount(static_cast<long>(m_shown.size()));
    // Two filters can keep equally many different rows; the count then stays the same, so the
    // repaint is asked for explicitly.
    m_list->Refresh();
}

std::vector<ArveloShortcutsDialog::Row> ArveloShortcutsDialog::GetShownRows() const
{
    std::vector<Row> rows;
    for (size_t n : m_shown)
        rows.push_back(m_rows[n]);
    return rows;
}

wxString ArveloShortcutsDialog::RowText(long row, long column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_shown.size())
        return wxString();
    // The list's row number is a position in m_shown, not in m_rows: with m_shown holding 1 and 3,
    // list row 1 shows m_rows[3].
    const Row& shown = m_rows[m_shown[static_cast<size_t>(row)]];
    switch (column)
    {
    case 0:
        return shown.command;
    case 1:
        return shown.key;
    default:
        return shown.menu;
    }
}
