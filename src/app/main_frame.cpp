#include "app/main_frame.h"

#include <new>

#include <wx/cmndata.h>
#include <wx/config.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/recovery.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "core/exception.h"
#include "core/file_type.h"
#include "core/settings_keys.h"
#include "resources/resources.h"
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
    EVT_MENU(wxID_EXIT, ArveloMainFrame::OnExit)
    EVT_MENU_RANGE(ArveloMainFrame::ID_HISTORY_FIRST, ArveloMainFrame::ID_HISTORY_LAST,
                   ArveloMainFrame::OnOpenRecent)
    EVT_MENU(ArveloMainFrame::ID_PREFERENCES, ArveloMainFrame::OnPreferences)
    EVT_MENU(ArveloMainFrame::ID_NODE_INFO, ArveloMainFrame::OnNodeInfo)
    EVT_MENU(ArveloMainFrame::ID_INSERT_NODE, ArveloMainFrame::OnInsertNode)
    EVT_MENU(ArveloMainFrame::ID_DELETE_NODE, ArveloMainFrame::OnDeleteNode)
    EVT_MENU(ArveloMainFrame::ID_SORT_CHILDREN, ArveloMainFrame::OnSortChildren)
    EVT_MENU(ArveloMainFrame::ID_SAVE_SUB_TREE, ArveloMainFrame::OnSaveSubTree)
    EVT_MENU(ArveloMainFrame::ID_EXPORT_NOTE, ArveloMainFrame::OnExportNote)
    EVT_MENU(wxID_ABOUT, ArveloMainFrame::OnAbout)
    EVT_CLOSE(ArveloMainFrame::OnCloseWindow)
wxEND_EVENT_TABLE()

namespace
{
template <typename T> T* Require(T* object, const char* what)
{
    if (!object)
        throw new ArveloException(wxString(what), ArveloException::Fatal);
    return object;
}
} // namespace

ArveloMainFrame::ArveloMainFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame"),
      m_menu(nullptr), m_editor(nullptr), m_tree(nullptr), m_toolBar(nullptr), m_statusBar(nullptr),
      m_fileType(FileTypePlain), m_posX(DefaultGeometry::X), m_posY(DefaultGeometry::Y),
      m_dimX(DefaultGeometry::Width), m_dimY(DefaultGeometry::Height)
{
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
    SetSize(m_posX, m_posY, m_dimX, m_dimY);
    SetSizeHints(300, 200);

    m_statusBar = Require(CreateStatusBar(2), "Creation failed - CreateStatusBar");
    const int widths[] = {-1, 100};
    m_statusBar->SetStatusWidths(2, widths);

    m_menu = Require(new (std::nothrow) ArveloMenu(), "Memory allocation error - ArveloMenu");
    SetMenuBar(m_menu);
    m_menu->LoadHistory();

    auto* splitter = Require(new (std::nothrow) ArveloSplitterWindow(this),
                             "Memory allocation error - ArveloSplitterWindow");
    m_editor = Require(new (std::nothrow) ArveloTextCtrl(splitter),
                       "Memory allocation error - ArveloTextCtrl");
    m_tree = Require(new (std::nothrow) ArveloTreeCtrl(splitter, m_editor),
                     "Memory allocation error - ArveloTreeCtrl");
    splitter->SetPanes(m_tree, m_editor);

    BuildToolBar();

    m_core->Attach(m_menu, m_tree, m_editor);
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
    m_toolBar->Realize();
}

ArveloMainFrame::~ArveloMainFrame()
{
    // It watches child windows, which go after this body.
    m_recovery.reset();
    GetPosition(&m_posX, &m_posY);
    GetSize(&m_dimX, &m_dimY);
    if (m_core)
        m_core->SaveWindowSettings(m_posX, m_posY, m_dimX, m_dimY);
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Flush();
}

void ArveloMainFrame::OnExit(wxCommandEvent& WXUNUSED(event))
{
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
    Destroy();
}
