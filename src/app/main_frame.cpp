#include "app/main_frame.h"

#include <algorithm>
#include <limits>
#include <new>

#include <wx/cmndata.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>

#include "app/recovery.h"
#include "app/when_up.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/failure_report.h"
#include "core/settings_folder.h"
#include "core/settings_keys.h"
#include "history/nodes_changed.h"
#include "resources/resources.h"
#include "storage/file_type.h"
#include "workspace/splitter_window.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

wxBEGIN_EVENT_TABLE(ArveloMainFrame, wxFrame)
    EVT_MENU(wxID_NEW, ArveloMainFrame::OnNew)
    EVT_MENU(wxID_OPEN, ArveloMainFrame::OnOpen)
    EVT_MENU(wxID_SAVE, ArveloMainFrame::OnSave)
    EVT_MENU(wxID_SAVEAS, ArveloMainFrame::OnSaveAs)
    EVT_MENU(wxID_PRINT, ArveloMainFrame::OnPrint)
    EVT_MENU(wxID_PRINT_SETUP, ArveloMainFrame::OnPrintSetup)
    EVT_MENU(wxID_PREVIEW, ArveloMainFrame::OnPreview)
    EVT_MENU(ArveloMainFrame::ID_PRINT_TREE, ArveloMainFrame::OnPrintTree)
    EVT_MENU(ArveloMainFrame::ID_PREVIEW_TREE, ArveloMainFrame::OnPreviewTree)
    EVT_UPDATE_UI_RANGE(ArveloMainFrame::ID_PRINT_TREE, ArveloMainFrame::ID_PREVIEW_TREE,
                        ArveloMainFrame::OnUpdatePrintTree)
    EVT_MENU(wxID_EXIT, ArveloMainFrame::OnExit)
    EVT_MENU_RANGE(ArveloMainFrame::ID_HISTORY_FIRST, ArveloMainFrame::ID_HISTORY_LAST,
                   ArveloMainFrame::OnOpenRecent)
    EVT_MENU(ArveloMainFrame::ID_PREFERENCES, ArveloMainFrame::OnPreferences)
    EVT_MENU(ArveloMainFrame::ID_NODE_INFO, ArveloMainFrame::OnNodeInfo)
    EVT_MENU(ArveloMainFrame::ID_INSERT_NODE, ArveloMainFrame::OnInsertNode)
    EVT_MENU(ArveloMainFrame::ID_DELETE_NODE, ArveloMainFrame::OnDeleteNode)
    EVT_MENU(ArveloMainFrame::ID_SORT_CHILDREN, ArveloMainFrame::OnSortChildren)
    EVT_MENU(ArveloMainFrame::ID_SAVE_SUB_TREE, ArveloMainFrame::OnSaveSubTree)
    EVT_MENU(ArveloMainFrame::ID_RENAME_NODE, ArveloMainFrame::OnRenameNode)
    EVT_MENU(ArveloMainFrame::ID_INSERT_SIBLING, ArveloMainFrame::OnInsertSibling)
    EVT_MENU_RANGE(ArveloMainFrame::ID_MOVE_UP, ArveloMainFrame::ID_MOVE_RIGHT,
                   ArveloMainFrame::OnMoveNode)
    EVT_UPDATE_UI_RANGE(ArveloMainFrame::ID_MOVE_UP, ArveloMainFrame::ID_MOVE_RIGHT,
                        ArveloMainFrame::OnUpdateMoveNode)
    EVT_MENU(ArveloMainFrame::ID_CUT_NODE, ArveloMainFrame::OnCutNode)
    EVT_MENU(ArveloMainFrame::ID_COPY_NODE, ArveloMainFrame::OnCopyNode)
    EVT_MENU(ArveloMainFrame::ID_PASTE_NODE, ArveloMainFrame::OnPasteNode)
    EVT_MENU(ArveloMainFrame::ID_DUPLICATE_NODE, ArveloMainFrame::OnDuplicateNode)
    EVT_TREE_ITEM_MENU(ArveloTreeCtrl::Id, ArveloMainFrame::OnTreeItemMenu)
    EVT_TREE_KEY_DOWN(ArveloTreeCtrl::Id, ArveloMainFrame::OnTreeKey)
    EVT_TREE_BEGIN_DRAG(ArveloTreeCtrl::Id, ArveloMainFrame::OnBeginDrag)
    EVT_TREE_END_DRAG(ArveloTreeCtrl::Id, ArveloMainFrame::OnEndDrag)
    EVT_MENU(ArveloMainFrame::ID_EXPORT_NOTE, ArveloMainFrame::OnExportNote)
    EVT_MENU(ArveloMainFrame::ID_FIND_ALL, ArveloMainFrame::OnFindAll)
    EVT_MENU(ArveloMainFrame::ID_GO_TO_NODE, ArveloMainFrame::OnGoToNode)
    EVT_MENU(ArveloMainFrame::ID_UNDO, ArveloMainFrame::OnUndo)
    EVT_MENU(ArveloMainFrame::ID_REDO, ArveloMainFrame::OnRedo)
    // From the editor's context menu.
    EVT_MENU(wxID_UNDO, ArveloMainFrame::OnUndo)
    EVT_MENU(wxID_REDO, ArveloMainFrame::OnRedo)
    EVT_UPDATE_UI(wxID_UNDO, ArveloMainFrame::OnUpdateHistoryCommand)
    EVT_UPDATE_UI(wxID_REDO, ArveloMainFrame::OnUpdateHistoryCommand)
    EVT_MENU(ArveloMainFrame::ID_FIND, ArveloMainFrame::OnFind)
    EVT_MENU(ArveloMainFrame::ID_REPLACE, ArveloMainFrame::OnReplace)
    EVT_MENU(ArveloFindBar::ID_FIND_AS_TYPED, ArveloMainFrame::OnFindAsTyped)
    EVT_MENU_RANGE(ArveloMainFrame::ID_FIND_NEXT, ArveloMainFrame::ID_FIND_PREVIOUS,
                   ArveloMainFrame::OnFindAgain)
    EVT_MENU(ArveloFindBar::ID_REPLACE_ONE, ArveloMainFrame::OnReplaceOne)
    EVT_MENU(ArveloFindBar::ID_REPLACE_IN_NOTE, ArveloMainFrame::OnReplaceInNote)
    EVT_MENU(ArveloFindBar::ID_REPLACE_EVERYWHERE, ArveloMainFrame::OnReplaceEverywhere)
    EVT_MENU(ArveloMainFrame::ID_EXPORT_TREE, ArveloMainFrame::OnExportTree)
    EVT_MENU(ArveloMainFrame::ID_IMPORT, ArveloMainFrame::OnImport)
    EVT_MENU_RANGE(ArveloMainFrame::ID_ZOOM_IN, ArveloMainFrame::ID_ZOOM_NORMAL,
                   ArveloMainFrame::OnZoom)
    EVT_UPDATE_UI_RANGE(ArveloMainFrame::ID_ZOOM_IN, ArveloMainFrame::ID_ZOOM_NORMAL,
                        ArveloMainFrame::OnUpdateZoom)
    EVT_MENU(ArveloMainFrame::ID_WORD_WRAP, ArveloMainFrame::OnWordWrap)
    EVT_MENU(wxID_ABOUT, ArveloMainFrame::OnAbout)
    EVT_MENU(ArveloMainFrame::ID_KEYBOARD_SHORTCUTS, ArveloMainFrame::OnKeyboardShortcuts)
    EVT_CLOSE(ArveloMainFrame::OnCloseWindow)
    EVT_TREE_END_LABEL_EDIT(ArveloTreeCtrl::Id, ArveloMainFrame::OnLabelEdited)
wxEND_EVENT_TABLE()

namespace
{
// Turns the null of a nothrow new or a failed creation into an exception, and passes the object
// through so the check fits inside an assignment. The exception is thrown as a pointer: only a
// handler for the pointer type catches it, and that handler has to free it.
template <typename T> T* Require(T* object, const char* what)
{
    if (!object)
        throw new ArveloException(wxString(what), ArveloException::Fatal);
    return object;
}

// How far a window lies outside a display: 0 when they overlap.
long long Distance(const wxRect& window, const wxRect& display)
{
    // The gap along one axis. Edges are inclusive, so a window whose right edge is 1919 lies 1
    // away from a display that starts at 1920.
    const auto gap = [](int start, int end, int from, int to) -> long long {
        if (end < from)
            return from - end;
        if (start > to)
            return start - to;
        return 0;
    };
    const long long dx =
        gap(window.GetLeft(), window.GetRight(), display.GetLeft(), display.GetRight());
    const long long dy =
        gap(window.GetTop(), window.GetBottom(), display.GetTop(), display.GetBottom());
    // The square is enough for comparing, so no root is taken: gaps of 30 and 40 give 2500. The
    // wide type keeps the products from overflowing an int.
    return dx * dx + dy * dy;
}

// A stored position that no display shows any more (a monitor was unplugged)
// would open the window out of reach: it is moved onto the nearest display.
// A window that any display shows, even in part, stays where it was stored.
wxPoint OnSomeDisplay(const wxRect& window)
{
    wxRect nearest;
    long long best = std::numeric_limits<long long>::max();
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    {
        const wxRect area = wxDisplay(i).GetGeometry();
        const long long distance = Distance(window, area);
        if (distance == 0)
            return window.GetPosition();
        // Strictly less, so of two equally near displays the first one listed is kept.
        if (distance < best)
        {
            best = distance;
            // Overlap is judged on the whole display, but a window that has to move goes into the
            // client area, clear of desktop panels.
            nearest = wxDisplay(i).GetClientArea();
        }
    }
    // Without a usable display there is nothing to move onto, and the stored position stands.
    if (nearest.IsEmpty())
        return window.GetPosition();
    // With a display from 0 to 1920 and a window 800 wide, 2500 becomes 1120. The lower bound is
    // applied last: a window 2000 wide would come to -80 and is put at 0, so its top left corner
    // stays in reach.
    const auto clamp = [](int value, int from, int length, int size) {
        return std::max(from, std::min(value, from + length - size));
    };
    return wxPoint(clamp(window.x, nearest.x, nearest.width, window.width),
                   clamp(window.y, nearest.y, nearest.height, window.height));
}
} // namespace

ArveloMainFrame::ArveloMainFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame"),
      m_appTitle(title), m_menu(nullptr), m_editor(nullptr), m_tree(nullptr), m_toolBar(nullptr),
      m_statusBar(nullptr), m_fileType(FileTypePlain), m_posX(DefaultGeometry::X),
      m_posY(DefaultGeometry::Y), m_dimX(DefaultGeometry::Width), m_dimY(DefaultGeometry::Height)
{
    // Build can stop at any Require; the pointers nulled above tell what had not been made by
    // then.
    ReportFailure(this, [this] { Build(); });
}

void ArveloMainFrame::Build()
{
    SetIcons(ArveloIconBundle());

    // In the order of the file types: the filter index is the file type.
    m_wildcard = wxString("Files XML (*.xml)|*.xml") + "|" + "Files XML compressed (*.gz)|*.gz" +
                 "|" + "Files XML compressed (*.Z)|*.Z";

    m_core.reset(
        Require(new (std::nothrow) ArveloCore(this), "Memory allocation error - ArveloCore"));
    m_printData.reset(
        Require(new (std::nothrow) wxPrintData(), "Memory allocation error - wxPrintData"));

    m_core->LoadWindowSettings(&m_posX, &m_posY, &m_dimX, &m_dimY);
    const wxPoint position = OnSomeDisplay(wxRect(m_posX, m_posY, m_dimX, m_dimY));
    m_posX = position.x;
    m_posY = position.y;
    SetSize(m_posX, m_posY, m_dimX, m_dimY);
    SetSizeHints(300, 200);

    m_statusBar = Require(CreateStatusBar(2), "Creation failed - CreateStatusBar");
    const int widths[] = {-1, 100};
    m_statusBar->SetStatusWidths(2, widths);

    m_menu = Require(new (std::nothrow) ArveloMenu(), "Memory allocation error - ArveloMenu");
    SetMenuBar(m_menu);
    // Ahead of the tree and the editor, which take arrow keys for their own.
    SetAcceleratorTable(m_menu->GetMoveKeys());
    m_menu->LoadHistory();

    auto* splitter = Require(new (std::nothrow) ArveloSplitterWindow(this),
                             "Memory allocation error - ArveloSplitterWindow");
    // The editor shares the right pane with the find bar below it.
    auto* notePane =
        Require(new (std::nothrow) wxPanel(splitter), "Memory allocation error - wxPanel");
    m_editor = Require(new (std::nothrow) ArveloTextCtrl(notePane),
                       "Memory allocation error - ArveloTextCtrl");
    m_findBar = Require(new (std::nothrow) ArveloFindBar(notePane, m_editor),
                        "Memory allocation error - ArveloFindBar");
    m_tree = Require(new (std::nothrow) ArveloTreeCtrl(splitter, m_editor),
                     "Memory allocation error - ArveloTreeCtrl");
    splitter->SetPanes(m_tree, m_editor);
    ApplyViewSettings();

    BuildToolBar();

    HoldContentUntilSized();
    KeepPlaceWhenMapped();

    m_core->Attach(m_menu, m_tree, m_editor);
    m_core->SetSaveCommand([this] { return SaveDocument(); });
    m_core->AddListener(this);
    m_core->NewDocument();
    m_recovery = std::make_unique<ArveloRecovery>(this);

    SetStatusText("Welcome to Arvelo!", 0);
}

void ArveloMainFrame::BuildToolBar()
{
    m_toolBar = Require(CreateToolBar(wxNO_BORDER | wxTB_FLAT | wxTB_HORIZONTAL, wxID_ANY),
                        "Creation failed - CreateToolBar");
    struct Tool
    {
        int id;
        const char* label;
        ToolImage image;
        const char* shortHelp;
        const char* longHelp;
    };
    // The ids are those of the menu commands, so the event table needs no entries of its own for
    // the tools.
    const Tool fileTools[] = {
        {wxID_NEW, "New", ToolImage::New, "New document", "Create a new document"},
        {wxID_OPEN, "Open", ToolImage::Open, "Open document", "Open a document"},
        {wxID_SAVE, "Save", ToolImage::Save, "Save document", "Save the current document"}};
    const Tool treeTools[] = {{ID_INSERT_NODE, "InsertNode", ToolImage::InsertNode, "Insert node",
                               "Insert node in the tree"},
                              {ID_DELETE_NODE, "DeleteNode", ToolImage::DeleteNode, "Delete node",
                               "Delete node from the tree"}};
    auto add = [this](const Tool& tool) {
        m_toolBar->AddTool(tool.id, tool.label, ArveloToolBitmap(tool.image), wxNullBitmap,
                           wxITEM_NORMAL, tool.shortHelp, tool.longHelp);
    };
    for (const Tool& tool : fileTools)
        add(tool);
    m_toolBar->AddSeparator();
    for (const Tool& tool : treeTools)
        add(tool);
    // Has to follow the last AddTool: tools added before it are only laid out here.
    m_toolBar->Realize();
}

namespace
{
// Runs once from the idle loop, drops the reference taken when it was queued, and removes itself.
gboolean ShowContent(gpointer content)
{
    gtk_widget_show(GTK_WIDGET(content));
    g_object_unref(content);
    return G_SOURCE_REMOVE;
}

void OnWindowAllocated(GtkWidget* window, GdkRectangle* allocation, gpointer content)
{
    // The toolkit's stand-in size before the window has its own.
    constexpr int StandInWidth = 2;
    // Stays connected after such a call and waits for the next allocation.
    if (allocation->width <= StandInWidth)
        return;
    // Function and data must both match those given to g_signal_connect, or nothing is
    // disconnected.
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(OnWindowAllocated),
                                         content);
    // Showing the content right here would ask for a new layout in the middle of this one, so it
    // waits for the idle loop. The reference keeps the widget's memory valid until then, even if
    // the window goes first.
    g_idle_add(ShowContent, g_object_ref(content));
}

gboolean OnWindowMapped(GtkWidget* window, GdkEvent* WXUNUSED(event), gpointer frame)
{
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(OnWindowMapped), frame);
    auto* self = static_cast<ArveloMainFrame*>(frame);
    const wxPoint place = self->GetStartupGeometry().GetPosition();
    gtk_window_move(GTK_WINDOW(window), place.x, place.y);
    self->CheckInPlace();
    return FALSE;
}

gboolean OnWindowConfigured(GtkWidget* WXUNUSED(window), GdkEvent* WXUNUSED(event), gpointer frame)
{
    static_cast<ArveloMainFrame*>(frame)->CheckInPlace();
    return FALSE;
}
} // namespace

void ArveloMainFrame::KeepPlaceWhenMapped()
{
    // Under a window manager the window came up at 0, 0 whatever place was
    // stored: the place is asked for again once the window is up.
    g_signal_connect(GetHandle(), "map-event", G_CALLBACK(OnWindowMapped), this);
    g_signal_connect(GetHandle(), "configure-event", G_CALLBACK(OnWindowConfigured), this);
    // Until the window is up at its place, the display tells where it was
    // mapped first, not where it belongs. A manager that puts it elsewhere
    // still activates it once it is up.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive())
            BecomeInPlace();
    });
}

void ArveloMainFrame::CheckInPlace()
{
    if (!m_inPlace && gtk_widget_get_mapped(GetHandle()) &&
        PlaceOnScreen() == GetStartupGeometry().GetPosition())
        BecomeInPlace();
}

void ArveloMainFrame::BecomeInPlace()
{
    if (m_inPlace)
        return;
    m_inPlace = true;
    g_signal_handlers_disconnect_by_func(GetHandle(),
                                         reinterpret_cast<gpointer>(OnWindowConfigured), this);
}

void ArveloMainFrame::CallWhenUp(std::function<void()> action)
{
    m_whenUp = std::make_unique<ArveloWhenUp>(this, std::move(action));
}

void ArveloMainFrame::HoldContentUntilSized()
{
    // Under a window manager the toolkit maps the window 2 pixels wide first
    // (while it waits for the size of the window's frame), and GTK complains
    // of a menu bar and a toolbar narrower than they can be drawn. The
    // window's content joins once the window has a real size.
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(GetHandle()));
    // The frame's single GTK child holds all its content, so hiding it takes the menu bar and
    // toolbar out of the early layout together.
    gtk_widget_hide(content);
    g_signal_connect(GetHandle(), "size-allocate", G_CALLBACK(OnWindowAllocated), content);
}

ArveloMainFrame::~ArveloMainFrame()
{
    // It watches child windows, which go after this body.
    m_recovery.reset();
    if (!m_placeAtClose)
        m_placeAtClose = GetPosition();
    m_posX = m_placeAtClose->x;
    m_posY = m_placeAtClose->y;
    GetSize(&m_dimX, &m_dimY);
    if (m_core)
        m_core->SaveWindowSettings(m_posX, m_posY, m_dimX, m_dimY);
    if (wxConfigBase* config = wxConfigBase::Get(false); config && EnsureSettingsFolder())
        config->Flush();
}

// The kind of change makes no difference here: the title is worked out afresh from the core's
// state.
void ArveloMainFrame::OnDocumentChanged(ArveloChange WXUNUSED(change))
{
    UpdateTitle();
    UpdateHistoryItems();
}

void ArveloMainFrame::OnModifiedChanged()
{
    UpdateTitle();
    UpdateHistoryItems();
}

// An untouched new document shows the application title alone. Once changed it is called Untitled
// with a star in front, and a saved notes.xml shows its file name without the folder or star.
void ArveloMainFrame::UpdateTitle()
{
    const bool modified = m_core->IsModified();
    wxString title = m_appTitle;
    // A new document that holds nothing yet has no name worth showing.
    if (!m_fileName.empty() || modified)
    {
        const wxString name =
            m_fileName.empty() ? wxString("Untitled") : wxFileName(m_fileName).GetFullName();
        title = (modified ? "*" : "") + name + wxString::FromUTF8(" \xE2\x80\x94 ") + m_appTitle;
    }
    // Several notices can lead to the same title; comparing first avoids setting the native title
    // for nothing.
    if (GetTitle() != title)
        SetTitle(title);
}

void ArveloMainFrame::OnLabelEdited(wxTreeEvent& event)
{
    event.Skip();
    // Heard after the tree, which may have refused the name; the tree takes
    // the label only once this returns.
    const wxTreeItemId item = event.GetItem();
    // A cancelled edit, a refused name and an unchanged label leave the document alone, so none of
    // them marks it as modified. GetItemText still gives the old name at this point.
    if (event.IsEditCancelled() || !event.IsAllowed() ||
        event.GetLabel() == m_tree->GetItemText(item))
        return;
    // An item without data of this type counts as having an empty note.
    auto* data = dynamic_cast<ArveloTreeItemData*>(m_tree->GetItemData(item));
    const NoteText note = data ? data->GetNoteText() : NoteText();
    auto renamed = std::make_unique<ArveloNodesChanged>(m_tree, "Rename node");
    // A rename leaves the note as it was, so the same text stands for before and after.
    renamed->Add(item, m_tree->GetItemText(item), event.GetLabel(), note, note);
    // The record passes to the core, which owns it from here.
    m_core->DocumentChanged(ArveloChange::Tree, std::move(renamed));
}

void ArveloMainFrame::OnExit(wxCommandEvent& WXUNUSED(event))
{
    // Not forced, so OnCloseWindow may still veto it and keep the window open.
    Close(false);
}

void ArveloMainFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (event.CanVeto() && !m_core->ConfirmDiscard())
    {
        event.Veto();
        return;
    }
    if (m_recovery && event.CanVeto())
        m_recovery->Forget();
    else if (m_recovery)
        m_recovery->KeepForNextStart();
    m_menu->SaveHistory();
    // Before the window reached its place the display knows no better.
    m_placeAtClose = m_inPlace ? PlaceOnScreen() : GetPosition();
    Destroy();
}

wxPoint ArveloMainFrame::PlaceOnScreen() const
{
    // The toolkit's own idea of the place goes wrong by the window's frame
    // once a dialog of another kind has been framed and closed (Preferences,
    // then About): asked of the display, the frame's corner is where a move
    // to the stored place puts it again.
    GtkWidget* widget = GetHandle();
    if (!widget || !gtk_widget_get_mapped(widget))
        return GetPosition();
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
    return wxPoint(frame.x, frame.y);
}
