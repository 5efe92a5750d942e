#include "commands/menu.h"

#include <memory>
#include <new>
#include <vector>

#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "app/main_frame.h"
#include "core/settings_folder.h"
#include "dialogs/shortcuts_dialog.h"
#include "storage/exception.h"

namespace
{
// One row of a menu table. The pointers are not owned; the tables here use string literals, which
// last as long as the program.
struct Item
{
    int id;
    const char* label;
    const char* help;
};

// GTK gives the stock identifiers its own stock shortcuts. An item that
// shows no key of its own keeps none of them either: Print setup and
// Preview, and every item that carries no key.
void DropStockShortcut(wxMenuItem* item)
{
#ifdef __WXGTK__
    GtkWidget* widget = item->GetMenuItem();
    if (!widget)
        return;
    // The list is newly made for the caller, so disconnecting closures does not disturb the walk
    // through it. Only the list is freed below; the closures belong to others.
    GList* closures = gtk_widget_list_accel_closures(widget);
    for (GList* node = closures; node; node = node->next)
    {
        auto* closure = static_cast<GClosure*>(node->data);
        // A closure that is in no accelerator group gives null and is passed over.
        if (GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure))
            gtk_accel_group_disconnect(group, closure);
    }
    g_list_free(closures);
    // The label still watches the gone shortcut and would show it as "-/-".
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    if (label && GTK_IS_ACCEL_LABEL(label))
        gtk_accel_label_set_accel_closure(GTK_ACCEL_LABEL(label), nullptr);
#else
    // Keeps other platforms from warning about an unused parameter.
    wxUnusedVar(item);
#endif
}

// Shown beside the item as GTK shows a key, but no accelerator of the
// menu's: the tree takes Insert and Delete itself, so that the editor and
// the find bar keep theirs.
void ShowTreeKey(wxMenuItem* item, unsigned int key)
{
#ifdef __WXGTK__
    GtkWidget* widget = item->GetMenuItem();
    GtkWidget* label = widget ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
    if (label && GTK_IS_ACCEL_LABEL(label))
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, GdkModifierType(0));
#else
    wxUnusedVar(item);
    wxUnusedVar(key);
#endif
}

// A second key for an item, working as its shown one does but not shown:
// the label has room for one.
void AddHiddenKey(wxMenuItem* item, unsigned int key)
{
#ifdef __WXGTK__
    GtkWidget* widget = item->GetMenuItem();
    GList* closures = widget ? gtk_widget_list_accel_closures(widget) : nullptr;
    if (!closures)
        return;
    GtkAccelGroup* group =
        gtk_accel_group_from_accel_closure(static_cast<GClosure*>(closures->data));
    g_list_free(closures);
    if (group)
        gtk_widget_add_accelerator(widget, "activate", group, key, GDK_CONTROL_MASK,
                                   GtkAccelFlags(0));
#else
    wxUnusedVar(item);
    wxUnusedVar(key);
#endif
}

void AppendItems(wxMenu* menu, std::initializer_list<Item> items)
{
    for (const Item& item : items)
    {
        if (item.id == wxID_SEPARATOR)
        {
            menu->AppendSeparator();
            continue;
        }
        wxMenuItem* added = menu->Append(item.id, item.label, item.help, wxITEM_NORMAL);
        if (!wxString(item.label).Contains('\t'))
            DropStockShortcut(added);
    }
}

// AppendItems looks only at the id; the two texts are unused.
const Item Separator{wxID_SEPARATOR, "", ""};

// Added with their keys, unlike the other items: F2 only starts an edit,
// which Escape undoes, and a move loses nothing.
const Item TreeItemsWithKeys[] = {
    {ArveloMainFrame::ID_RENAME_NODE, "&Rename node\tF2", "Rename the current node (F2)"},
    {ArveloMainFrame::ID_INSERT_SIBLING, "Insert si&bling...",
     "Insert right after the current node, at its level"},
    {ArveloMainFrame::ID_MOVE_UP, "Mo&ve up\tAlt+Shift+Up",
     "Move the current node up among its siblings (Alt+Shift+Up)"},
    {ArveloMainFrame::ID_MOVE_DOWN, "Move do&wn\tAlt+Shift+Down",
     "Move the current node down among its siblings (Alt+Shift+Down)"},
    {ArveloMainFrame::ID_MOVE_LEFT, "Move &left\tAlt+Shift+Left",
     "Move the current node out of its parent, right after it (Alt+Shift+Left)"},
    {ArveloMainFrame::ID_MOVE_RIGHT, "Move rig&ht\tAlt+Shift+Right",
     "Move the current node into the node above it, as its last child (Alt+Shift+Right)"},
};

// Their keys act on nodes only while the tree has the focus: in the editor
// the editor takes them first, for its own text.
const Item ClipboardItems[] = {
    {ArveloMainFrame::ID_CUT_NODE, "Cu&t node\tCtrl+X",
     "Copy the current node with its sub tree to the clipboard and delete it (Ctrl+X)"},
    {ArveloMainFrame::ID_COPY_NODE, "&Copy node\tCtrl+C",
     "Copy the current node with its sub tree to the clipboard (Ctrl+C)"},
    {ArveloMainFrame::ID_PASTE_NODE, "&Paste node\tCtrl+V",
     "Insert the clipboard's nodes or text as the last child of the current node (Ctrl+V)"},
    {ArveloMainFrame::ID_DUPLICATE_NODE, "D&uplicate node\tCtrl+D",
     "Insert a copy of the current node with its sub tree right after it (Ctrl+D)"},
};

// Searching the whole document, after the Edit menu's first items; shown
// with their keys, as desktop programs show them.
void AppendSearchItems(wxMenu* edit)
{
    edit->AppendSeparator();
    edit->Append(ArveloMainFrame::ID_FIND_ALL, "Find in &all notes...\tCtrl+Shift+F",
                 "Find in all notes: list every match in the labels and notes (Ctrl+Shift+F)");
    edit->Append(ArveloMainFrame::ID_GO_TO_NODE, "&Go to node...\tCtrl+J",
                 "Go to node: type part of a node's name to select it (Ctrl+J)");
}

// Added with their keys, as the tree's moves are, and relabelled as the
// history changes (ShowHistory).
const Item HistoryItems[] = {
    {ArveloMainFrame::ID_UNDO, "&Undo\tCtrl+Z", "Take back the last change (Ctrl+Z)"},
    {ArveloMainFrame::ID_REDO, "Re&do\tCtrl+Shift+Z",
     "Make again the last change taken back (Ctrl+Shift+Z, Ctrl+Y)"},
};

// After the original items, with the keys every desktop program gives them.
// Finding again waits for a first search.
void AppendFindItems(wxMenu* menu)
{
    menu->AppendSeparator();
    const Item items[] = {
        {ArveloMainFrame::ID_FIND, "&Find...\tCtrl+F",
         "Find in the open note, in the bar below it (Ctrl+F)"},
        {ArveloMainFrame::ID_FIND_NEXT, "Find &next\tF3",
         "Find the next match, in this note or the notes below it (F3)"},
        {ArveloMainFrame::ID_FIND_PREVIOUS, "Find pre&vious\tShift+F3",
         "Find the previous match, in this note or the notes above it (Shift+F3)"},
        {ArveloMainFrame::ID_REPLACE, "Re&place...\tCtrl+H",
         "Replace matches in the open note or in every note (Ctrl+H)"},
    };
    for (const Item& item : items)
        menu->Append(item.id, item.label, item.help, wxITEM_NORMAL);
    menu->Enable(ArveloMainFrame::ID_FIND_NEXT, false);
    menu->Enable(ArveloMainFrame::ID_FIND_PREVIOUS, false);
}

// The whole tree in and out, at the end of the Tree menu.
void AppendExchangeItems(wxMenu* tree)
{
    tree->AppendSeparator();
    tree->Append(ArveloMainFrame::ID_EXPORT_TREE, "E&xport tree...",
                 "Export tree: write the selected branch, or the whole document, as Markdown, "
                 "indented text, HTML or a folder");
    tree->Append(ArveloMainFrame::ID_IMPORT, "I&mport...",
                 "Import: add Markdown, indented text or a folder of notes below the selected "
                 "node");
}

// How the note is shown, after the note's own items. The zoom changes the
// size the text is drawn at, never the font chosen for it.
void AppendViewItems(wxMenu* note)
{
    note->AppendSeparator();
    const Item items[] = {
        {ArveloMainFrame::ID_ZOOM_IN, "Zoom &in\tCtrl++", "Show the note's text larger (Ctrl++)"},
        {ArveloMainFrame::ID_ZOOM_OUT, "Zoom &out\tCtrl+-",
         "Show the note's text smaller (Ctrl+-)"},
        {ArveloMainFrame::ID_ZOOM_NORMAL, "&Normal size\tCtrl+0",
         "Show the note's text at the size of its font (Ctrl+0)"},
    };
    for (const Item& item : items)
        note->Append(item.id, item.label, item.help, wxITEM_NORMAL);
#ifdef __WXGTK__
    // Zoom in's key as typed without Shift, and the keypad's, as desktop
    // programs take them.
    AddHiddenKey(note->FindItem(ArveloMainFrame::ID_ZOOM_IN), GDK_KEY_equal);
    AddHiddenKey(note->FindItem(ArveloMainFrame::ID_ZOOM_IN), GDK_KEY_KP_Add);
    AddHiddenKey(note->FindItem(ArveloMainFrame::ID_ZOOM_OUT), GDK_KEY_KP_Subtract);
#endif
    note->AppendSeparator();
    note->AppendCheckItem(ArveloMainFrame::ID_WORD_WRAP, "&Word wrap",
                          "Wrap long lines at the editor's edge, or let them run on to scroll to");
    note->Check(ArveloMainFrame::ID_WORD_WRAP, true);
}

// A menu label takes "&" as the mark of the next letter's mnemonic; a file's
// path is shown as it is.
wxString LiteralLabel(const wxString& text)
{
    // "R&D.xml" becomes "R&&D.xml", which the menu shows as "R&D.xml". Only the label is changed;
    // m_history keeps the real path.
    wxString label = text;
    label.Replace("&", "&&");
    return label;
}

// Index 0 gives "HistoryFile0". LoadHistory and SaveHistory share these keys, so changing the
// format would lose the lists already stored.
wxString HistoryKey(int index)
{
    return wxString::Format("%s%d", "HistoryFile", index);
}

// Who the About box credits; the layout around them is fixed.
const char* const AuthorName = "Ilse Marventa";
const char* const AuthorContact = "ilse.marventa@arvelo.invalid";
} // namespace

ArveloMenu::ArveloMenu()
    : m_fileMenu(nullptr), m_editMenu(nullptr), m_treeMenu(nullptr), m_noteMenu(nullptr),
      m_helpMenu(nullptr), m_config(nullptr), m_historyPos(0)
{
    m_fileMenu = NewMenu(" - FileMenu");
    // The keys every desktop program gives these; New, Open and Exit ask
    // before they drop unsaved changes, as their items do.
    AppendItems(m_fileMenu, {{wxID_NEW, "&New\tCtrl+N", "New document"},
                             {wxID_OPEN, "&Open...\tCtrl+O", "Open a document"},
                             {wxID_SAVE, "&Save\tCtrl+S", "Save a document"},
                             {wxID_SAVEAS, "&Save as...\tCtrl+Shift+S", "Save a document"},
                             Separator,
                             {wxID_PRINT, "&Print...\tCtrl+P", "Print a document"},
                             {wxID_PRINT_SETUP, "P&rint setup...", "Print setup"},
                             {wxID_PREVIEW, "Pre&view...", "Preview"},
                             {ArveloMainFrame::ID_PRINT_TREE, "Print &tree...",
                              "Print the selected branch or the whole document"},
                             {ArveloMainFrame::ID_PREVIEW_TREE, "Previe&w tree...",
                              "Preview the selected branch or the whole document"},
                             Separator});
    m_historyPos = m_fileMenu->GetMenuItemCount();
    AppendItems(m_fileMenu, {Separator, {wxID_EXIT, "&Exit\tCtrl+Q", "Exit from Arvelo"}});
    Append(m_fileMenu, "&File");

    m_editMenu = NewMenu(" - EditMenu");
    AppendItems(m_editMenu,
                {{ArveloMainFrame::ID_PREFERENCES, "P&references...", "Modify application options"},
                 Separator});
    for (const Item& item : HistoryItems)
        m_editMenu->Append(item.id, item.label, item.help, wxITEM_NORMAL);
    ShowHistory(wxString(), wxString());
    AppendFindItems(m_editMenu);
    AppendSearchItems(m_editMenu);
    Append(m_editMenu, "&Edit");

    m_treeMenu = NewMenu(" - TreeMenu");
    AppendItems(m_treeMenu,
                {{ArveloMainFrame::ID_NODE_INFO, "&Get node info...", "Get info on current node"},
                 Separator,
                 {ArveloMainFrame::ID_INSERT_NODE, "&Insert node...",
                  "Insert as child of the current node"},
                 {ArveloMainFrame::ID_DELETE_NODE, "&Delete node", "Delete the current node"},
                 Separator,
                 {ArveloMainFrame::ID_SORT_CHILDREN, "S&ort children",
                  "Sorts the children of the current node"},
                 Separator,
                 {ArveloMainFrame::ID_SAVE_SUB_TREE, "&Save sub tree...",
                  "Save the sub tree from the current node"},
                 Separator});
#ifdef __WXGTK__
    ShowTreeKey(m_treeMenu->FindItem(ArveloMainFrame::ID_INSERT_NODE), GDK_KEY_Insert);
    ShowTreeKey(m_treeMenu->FindItem(ArveloMainFrame::ID_DELETE_NODE), GDK_KEY_Delete);
#endif
    for (const Item& item : TreeItemsWithKeys)
        m_treeMenu->Append(item.id, item.label, item.help, wxITEM_NORMAL);
    m_treeMenu->AppendSeparator();
    for (const Item& item : ClipboardItems)
        m_treeMenu->Append(item.id, item.label, item.help, wxITEM_NORMAL);
    AppendExchangeItems(m_treeMenu);
    Append(m_treeMenu, "&Tree");

    m_noteMenu = NewMenu(" - NoteMenu");
    AppendItems(m_noteMenu,
                {{ArveloMainFrame::ID_EXPORT_NOTE, "&Export note...", "Export current note"}});
    AppendViewItems(m_noteMenu);
    Append(m_noteMenu, "&Note");

    m_helpMenu = NewMenu(" - HelpMenu");
    // GTK programs open their shortcuts window with Ctrl+?.
    AppendItems(m_helpMenu, {{wxID_ABOUT, "&About...", "About Arvelo..."},
                             {ArveloMainFrame::ID_KEYBOARD_SHORTCUTS, "&Keyboard shortcuts\tCtrl+?",
                              "List every command with its key and menu (Ctrl+?)"}});
    Append(m_helpMenu, "&Help");
}

// Nothing to delete: the menu bar owns the menus given to Append, and the config object is only
// borrowed.
ArveloMenu::~ArveloMenu() = default;

// Collects the keys of the node moves, undo, redo and duplicate from the menu labels, so a key
// changed in a label changes here too. The keys for rename, cut, copy and paste are not in the
// table.
wxAcceleratorTable ArveloMenu::GetMoveKeys() const
{
    std::vector<wxAcceleratorEntry> keys;
    for (int id :
         {ArveloMainFrame::ID_MOVE_UP, ArveloMainFrame::ID_MOVE_DOWN, ArveloMainFrame::ID_MOVE_LEFT,
          ArveloMainFrame::ID_MOVE_RIGHT, ArveloMainFrame::ID_UNDO, ArveloMainFrame::ID_REDO,
          ArveloMainFrame::ID_DUPLICATE_NODE})
    {
        // GetAccel makes a new entry that the caller must delete, or gives null when the label has
        // no key.
        const std::unique_ptr<wxAcceleratorEntry> key(FindItem(id)->GetAccel());
        if (key)
            keys.emplace_back(key->GetFlags(), key->GetKeyCode(), id);
    }
    // Redo's second key, which a menu label cannot show.
    keys.emplace_back(wxACCEL_CTRL, 'Y', ArveloMainFrame::ID_REDO);
    // The table copies the entries, so the vector may go when this returns.
    return wxAcceleratorTable(static_cast<int>(keys.size()), keys.data());
}

void ArveloMenu::ShowHistory(const wxString& undoName, const wxString& redoName)
{
    const auto show = [this](int id, const wxString& verb, const wxString& name) {
        wxMenuItem* item = m_editMenu->FindItem(id);
        const wxString keys = item->GetItemLabel().AfterFirst('\t');
        // A node's name never appears here: the names are the program's own.
        const wxString label = verb + (name.empty() ? "" : " " + LiteralLabel(name)) + "\t" + keys;
        // Told of every keystroke: the toolkit redoes the item's accelerator
        // for each new label, so only a real change is passed on.
        if (item->GetItemLabel() != label)
            item->SetItemLabel(label);
        if (item->IsEnabled() != !name.empty())
            item->Enable(!name.empty());
    };
    show(ArveloMainFrame::ID_UNDO, "&Undo", undoName);
    show(ArveloMainFrame::ID_REDO, "Re&do", redoName);
}

wxMenu* ArveloMenu::NewMenu(const char* suffix)
{
    // Plain new would throw std::bad_alloc; nothrow gives null instead, so that the message can
    // name the menu by its suffix.
    wxMenu* menu = new (std::nothrow) wxMenu(wxEmptyString, 0);
    if (!menu)
        throw new ArveloException(wxString("Memory allocation error") + suffix,
                                  ArveloException::Fatal);
    return menu;
}

// The newest name stands last. A name already in the list is dropped first and so moves to the end
// instead of appearing twice. The File menu is not touched: it shows the change after
// UpdateHistoryMenu. An empty name gives -1 and changes nothing.
int ArveloMenu::AddHistoryFile(const wxString& fileName)
{
    if (fileName.empty())
        return -1;
    DropFromHistory(fileName);
    m_history.Add(fileName);
    // The list grows by one name at a time, so taking out the oldest, at index 0, is enough to
    // keep the limit.
    if (m_history.GetCount() > MaxHistory)
        m_history.RemoveAt(0);
    StoreHistory();
    return 0;
}

wxString ArveloMenu::GetHistoryFile(unsigned int index) const
{
    // An index past the end is allowed and gives an empty name; SaveHistory relies on this.
    return index < m_history.GetCount() ? m_history[index] : wxString();
}

// Gives -1 for an empty name and -2 when the menu could not be rebuilt; a name that is not in the
// list is no failure. Removing a name shifts the indexes after it, so with update false the menu's
// ids no longer match the list until UpdateHistoryMenu runs.
int ArveloMenu::RemoveHistoryFile(const wxString& fileName, bool update)
{
    if (fileName.empty())
        return -1;
    if (DropFromHistory(fileName))
        StoreHistory();
    if (update && UpdateHistoryMenu() < 0)
        return -2;
    return 0;
}

bool ArveloMenu::DropFromHistory(const wxString& fileName)
{
    bool dropped = false;
    // Case counts in the comparison. The search repeats because a list read from the settings may
    // hold a name more than once.
    for (int found = m_history.Index(fileName, true); found != wxNOT_FOUND;
         found = m_history.Index(fileName, true))
    {
        m_history.RemoveAt(found);
        dropped = true;
    }
    return dropped;
}

// The order matters: SaveHistory fails when there is no config object, which keeps Flush from
// being called on null, and the settings folder must be there before Flush writes into it.
void ArveloMenu::StoreHistory()
{
    // On disk at once: a crash must not take the list with it.
    if (SaveHistory() == 0 && EnsureSettingsFolder())
        m_config->Flush();
}

int ArveloMenu::UpdateHistoryMenu()
{
    if (!m_fileMenu)
        return -1;
    // Goes through all possible ids and not through the list, which may have become shorter since
    // the entries were made. Ids without an entry are skipped.
    for (int id = ArveloMainFrame::ID_HISTORY_FIRST;
         id < ArveloMainFrame::ID_HISTORY_FIRST + MaxHistory; ++id)
    {
        if (wxMenuItem* item = m_fileMenu->FindItem(id))
            m_fileMenu->Destroy(item);
    }
    for (size_t n = 0; n < m_history.GetCount(); ++n)
    {
        // A skipped name still uses up its index, so the ids of the others keep matching
        // m_history.
        if (m_history[n].empty())
            continue;
        // Inserting at the same position each time pushes the earlier ones down: a list of A, B, C
        // shows as C, B, A, the newest on top.
        m_fileMenu->Insert(m_historyPos, ArveloMainFrame::ID_HISTORY_FIRST + static_cast<int>(n),
                           LiteralLabel(m_history[n]), "History file", wxITEM_NORMAL);
    }
    return 0;
}

// Meant to run once, as the names are added without emptying m_history first. Gives -1 when there
// is no config object and -2 when there is no File menu.
int ArveloMenu::LoadHistory()
{
    m_config = wxConfigBase::Get();
    if (!m_config)
        return -1;
    for (int i = 0; i < MaxHistory; ++i)
    {
        wxString name = m_config->Read(HistoryKey(i), wxString());
        // Blank keys are left out and the gap closes: names under keys 0 and 2 get the indexes 0
        // and 1.
        if (!name.empty())
            m_history.Add(name);
    }
    return UpdateHistoryMenu() < 0 ? -2 : 0;
}

int ArveloMenu::SaveHistory()
{
    if (!m_config)
        return -1;
    // Writes all MaxHistory keys, not just those in use. With three names left, the keys from 3 on
    // are blanked, so that removed names do not come back at the next load.
    for (int i = 0; i < MaxHistory; ++i)
        m_config->Write(HistoryKey(i), GetHistoryFile(static_cast<unsigned int>(i)));
    return 0;
}

void ArveloMainFrame::OnAbout(wxCommandEvent& WXUNUSED(event))
{
    // Starting with a wxString makes each + join text; two bare literals cannot be added.
    wxString message = wxString("Arvelo") + "\nv" + ARVELO_VERSION + " - " + "Jan 2005" + "\n\n" +
                       "by " + AuthorName + "\n" + AuthorContact + "\n";
    wxMessageBox(message, "About", wxOK | wxICON_INFORMATION, this);
}

void ArveloMainFrame::OnKeyboardShortcuts(wxCommandEvent& WXUNUSED(event))
{
    // One window, read from the menus anew each time it opens.
    auto* dialog = dynamic_cast<ArveloShortcutsDialog*>(
        wxWindow::FindWindowByName(ArveloShortcutsDialog::Name, this));
    if (dialog)
        dialog->ReadMenus();
    else
        dialog = new ArveloShortcutsDialog(this, m_menu);
    dialog->Show();
    dialog->Raise();
    dialog->GetFilterBox()->SetFocus();
    dialog->GetFilterBox()->SelectAll();
}
