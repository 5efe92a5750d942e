/*
 * Checks the main window from outside, through a live frame: its default look, toolbar, title, the
 * question asked at closing, and the settings it reads at start and writes at the end. The fixture
 * supplies the frame with its tree and menu, while the global wxConfigBase carries state from one
 * frame to the next. Tests about stored settings therefore prepare the keys inside the callback of
 * RestartFrame, so that they are in place before the new frame reads them. Closing has two stages
 * that the tests keep apart: history is stored when the close is accepted, geometry when the frame
 * is destroyed.
 */
#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/iconbndl.h>
#include <wx/toolbar.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "support/expectations.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
bool HasKey(const char* key)
{
    return wxConfigBase::Get()->HasEntry(key);
}

long ReadKey(const char* key)
{
    // A missing key reads as -12345, which no test expects, so an absent entry fails the
    // comparison instead of passing for a real value.
    return wxConfigBase::Get()->ReadLong(key, -12345);
}
} // namespace

using MainFrame = FrameTest;

TEST_F(MainFrame, FirstStartOpensWithDefaults)
{
    EXPECT_EQ(frame->GetTitle(), "Arvelo");
    EXPECT_EQ(frame->GetName(), "frame");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
    EXPECT_EQ(wxTheApp->GetAppName(), "Arvelo");
    EXPECT_EQ(frame->GetSize(), wxSize(500, 400));
    EXPECT_EQ(frame->GetStartupGeometry(), wxRect(100, 50, 500, 400));
    EXPECT_EQ(StatusText(), "Welcome to Arvelo!");
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);
    // In wxWidgets a negative width is a share of the free space, so field 0 takes whatever the
    // fixed 100 pixels of field 1 leave.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusWidth(0), -1);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusWidth(1), 100);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "");
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_EQ(frame->GetFileName(), "");
    EXPECT_EQ(frame->GetFileType(), 0);
    EXPECT_EQ(frame->GetWildcard(), "Files XML (*.xml)|*.xml|Files XML compressed (*.gz)|*.gz|"
                                    "Files XML compressed (*.Z)|*.Z");
    EXPECT_NE(frame->GetPrintData(), nullptr);
    EXPECT_EQ(frame->GetMenuBar(), menu);
}

TEST_F(MainFrame, CannotBeMadeSmallerThan300By200)
{
    EXPECT_EQ(frame->GetMinSize(), wxSize(300, 200));
    // wxDefaultSize means that no upper limit is set.
    EXPECT_EQ(frame->GetMaxSize(), wxDefaultSize);
    frame->SetSize(120, 80);
    // The resize is only settled once the toolkit's events have been handled, so the size is read
    // after pumping them.
    PumpEvents();
    EXPECT_GE(frame->GetSize().x, 300);
    EXPECT_GE(frame->GetSize().y, 200);
}

TEST_F(MainFrame, ShowsTheApplicationIconInFourSizes)
{
    const wxIconBundle& icons = frame->GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 4u);
    for (int size : {16, 24, 32, 48})
    {
        // GetIconOfExactSize gives an invalid icon instead of a near match. With the count of 4
        // above, this proves that the bundle holds exactly these sizes.
        wxIcon icon = icons.GetIconOfExactSize(size);
        EXPECT_TRUE(icon.IsOk()) << size;
    }
}

TEST_F(MainFrame, ToolbarHoldsFiveToolsWithTheirHelpTexts)
{
    wxToolBar* bar = frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->HasFlag(wxTB_FLAT));
    EXPECT_TRUE(bar->HasFlag(wxTB_HORIZONTAL));
    EXPECT_FALSE(bar->HasFlag(wxTB_TEXT));
    struct Tool
    {
        int id;
        const char* label;
        const char* shortHelp;
        const char* longHelp;
    } tools[] = {{wxID_NEW, "New", "New document", "Create a new document"},
                 {wxID_OPEN, "Open", "Open document", "Open a document"},
                 {wxID_SAVE, "Save", "Save document", "Save the current document"},
                 {wxID_SEPARATOR, "", "", ""},
                 {1061, "InsertNode", "Insert node", "Insert node in the tree"},
                 {1062, "DeleteNode", "Delete node", "Delete node from the tree"}};
    // The separator takes up a position too, so five tools make six entries. This has to be an
    // ASSERT, because the loop uses the table's indexes to fetch tools by position.
    ASSERT_EQ(bar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i)
    {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        if (tools[i].id == wxID_SEPARATOR)
        {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i].id);
        EXPECT_EQ(tool->GetLabel(), tools[i].label);
        EXPECT_EQ(tool->GetShortHelp(), tools[i].shortHelp);
        EXPECT_EQ(tool->GetLongHelp(), tools[i].longHelp);
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        wxBitmap image = tool->GetNormalBitmap();
        EXPECT_EQ(image.GetWidth(), 16);
        EXPECT_EQ(image.GetHeight(), 15);
    }
}

// The steps share one window, and each starts from the state the one before left, so their order
// matters. The title is an asterisk for unsaved changes, then the file name or "Untitled", then
// "Arvelo"; an untouched new document shows "Arvelo" alone. New asks nothing right after a save
// but does ask after the deletion. Sorting leaves the title unmarked here, with a single node in
// the tree.
TEST_F(MainFrame, TitleNamesTheFileAndMarksUnsavedChanges)
{
    const wxString path = ScratchPath("notes.xml");
    const wxString name = "inserted";
    const wxString dash = wxString::FromUTF8(" \xE2\x80\x94 ");
    struct Step
    {
        const char* what;
        std::function<void()> act;
        wxString title;
    };
    const Step steps[] = {
        {"a new document", [] {}, "Arvelo"},
        {"a node inserted into it",
         [&] {
             // wxTEST_DIALOG answers the modal dialog that the command opens, and fails the test
             // if the expected dialog does not appear.
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE),
                           ExpectTextEntry(wxID_OK, &name));
         },
         "*Untitled" + dash + "Arvelo"},
        {"saved as", [&] { wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(path, 0)); },
         "notes.xml" + dash + "Arvelo"},
        {"typed into",
         [&] {
             Select(tree->GetFirstVisibleItem());
             Type("words");
         },
         "*notes.xml" + dash + "Arvelo"},
        {"saved", [&] { Command(wxID_SAVE); }, "notes.xml" + dash + "Arvelo"},
        {"a new one after all", [&] { Command(wxID_NEW); }, "Arvelo"},
        {"opened", [&] { wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0)); },
         "notes.xml" + dash + "Arvelo"},
        {"sorted", [&] { Command(ArveloMainFrame::ID_SORT_CHILDREN); },
         "notes.xml" + dash + "Arvelo"},
        {"its node deleted",
         [&] {
             Select(tree->GetFirstVisibleItem());
             wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES));
         },
         "*notes.xml" + dash + "Arvelo"},
        {"dropped for a new one",
         [&] { wxTEST_DIALOG(Command(wxID_NEW), ExpectMessage(wxID_YES)); }, "Arvelo"},
    };
    for (const Step& step : steps)
    {
        step.act();
        EXPECT_EQ(frame->GetTitle(), step.title) << step.what;
    }
}

TEST_F(MainFrame, RefusedCloseKeepsTheWindowAndStoresNothing)
{
    // Setting the flag directly brings up the question without a real edit.
    tree->m_modified = true;
    ShownMessage shown;
    wxTEST_DIALOG(Command(wxID_EXIT), ExpectMessage(wxID_NO, &shown));
    EXPECT_EQ(shown.message,
              "Document modified.\nAre you sure you want to continue without saving?");
    EXPECT_EQ(shown.caption, "Information");
    // The mask keeps only the three flags of interest, so other style bits cannot upset the
    // comparison.
    EXPECT_EQ(shown.style & (wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION),
              wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
    EXPECT_EQ(shown.parent, frame);
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    // History would be stored by an accepted close, so its absence shows that the refusal came
    // before anything was written.
    EXPECT_FALSE(HasKey("HistoryFile0"));
    EXPECT_FALSE(HasKey("posX"));
}

TEST_F(MainFrame, AcceptedCloseStoresHistoryThenGeometryAtDestruction)
{
    tree->m_modified = true;
    menu->AddHistoryFile("/tmp/a.xml");
    wxTEST_DIALOG(Command(wxID_EXIT), ExpectMessage(wxID_YES));
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_EQ(wxConfigBase::Get()->Read("HistoryFile0", ""), "/tmp/a.xml");
    // The default "x" tells a missing entry from an empty one: getting "" back means the unused
    // slot was written, with an empty value.
    EXPECT_EQ(wxConfigBase::Get()->Read("HistoryFile1", "x"), "");
    // The frame is only scheduled for destruction at this point, so its geometry must not be
    // stored yet.
    EXPECT_FALSE(HasKey("dimX"));
    ReapClosedFrame();
    EXPECT_EQ(ReadKey("dimX"), 500);
    EXPECT_EQ(ReadKey("dimY"), 400);
    EXPECT_TRUE(HasKey("posX"));
    EXPECT_TRUE(HasKey("posY"));
}

TEST_F(MainFrame, UnmodifiedDocumentClosesWithoutAQuestion)
{
    Command(wxID_EXIT);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
}

TEST_F(MainFrame, ForcedCloseDoesNotAskAndStoresEverything)
{
    tree->m_modified = true;
    // A forced close cannot be vetoed, so the modified flag must not lead to a question.
    frame->Close(true);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_TRUE(HasKey("HistoryFile4"));
    ReapClosedFrame();
    EXPECT_EQ(ReadKey("dimX"), 500);
}

// A missing preference counts as 1. The value 2 shows that the rule is equality with one, not
// merely being non-zero.
TEST_F(MainFrame, GeometryIsStoredOnlyWhenThePreferenceIsExactlyOne)
{
    struct Case
    {
        long preference; // -1: key absent
        bool stored;
    } cases[] = {{-1, true}, {1, true}, {0, false}, {2, false}};
    for (const Case& c : cases)
    {
        RestartFrame([&] {
            // Without this reset, the dimX stored by the case with preference 1 would still be
            // there when the case with 0 expects none.
            ResetSettings();
            if (c.preference >= 0)
                wxConfigBase::Get()->Write("savePrefsOnExit", c.preference);
        });
        ASSERT_NE(frame, nullptr);
        frame->SetSize(150, 60, 640, 480);
        PumpEvents();
        // Geometry is written at destruction, so the keys can only be checked after this.
        DestroyFrame();
        EXPECT_EQ(HasKey("dimX"), c.stored) << "preference " << c.preference;
        if (c.stored)
        {
            EXPECT_EQ(ReadKey("dimX"), 640);
            EXPECT_EQ(ReadKey("dimY"), 480);
        }
        // The preference key exists only if the case wrote it: the frame must neither add nor
        // remove it.
        EXPECT_EQ(HasKey("savePrefsOnExit"), c.preference >= 0);
    }
}

TEST_F(MainFrame, NextStartOpensWithStoredGeometryAndIgnoresThePreference)
{
    RestartFrame([] {
        ResetSettings();
        wxConfigBase* config = wxConfigBase::Get();
        config->Write("posX", 30);
        config->Write("posY", 40);
        config->Write("dimX", 700);
        config->Write("dimY", 500);
        // Zero stops geometry from being stored at exit, but must not stop stored values from
        // being used at start.
        config->Write("savePrefsOnExit", 0);
    });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetStartupGeometry(), wxRect(30, 40, 700, 500));
    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
}

TEST_F(MainFrame, StoredPositionOffEveryDisplayComesBackOntoTheNearest)
{
    // The expected positions are worked out from display 0 alone, so they hold only when there is
    // no other.
    ASSERT_EQ(wxDisplay::GetCount(), 1u);
    const wxRect screen = wxDisplay(0u).GetClientArea();
    struct Case
    {
        const char* what;
        wxPoint stored;
        wxPoint opened;
    };
    // GetRight() is the last pixel inside the area, hence the + 1. On an area 1280 wide starting
    // at 0 it is 1279, so a window 600 wide opens at 680 and covers 680 to 1279. The 600 and 450
    // must match the dimX and dimY written below. Only the axis that is off the screen is
    // corrected: the y of 70 stays.
    const Case cases[] = {
        {"right of and below the screen",
         {screen.GetRight() + 3000, screen.GetBottom() + 2000},
         {screen.GetRight() + 1 - 600, screen.GetBottom() + 1 - 450}},
        {"left of and above the screen", {-4000, -3000}, {screen.x, screen.y}},
        {"only to the right", {screen.GetRight() + 50, 70}, {screen.GetRight() + 1 - 600, 70}},
        // Partly on the screen: as stored.
        {"hanging over the right edge",
         {screen.GetRight() - 100, 60},
         {screen.GetRight() - 100, 60}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RestartFrame([&] {
            ResetSettings();
            wxConfigBase* config = wxConfigBase::Get();
            config->Write("posX", c.stored.x);
            config->Write("posY", c.stored.y);
            config->Write("dimX", 600);
            config->Write("dimY", 450);
        });
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetStartupGeometry(), wxRect(c.opened, wxSize(600, 450)));
        EXPECT_EQ(frame->GetPosition(), c.opened);
        EXPECT_EQ(frame->GetSize(), wxSize(600, 450));
        EXPECT_NE(wxDisplay::GetFromWindow(frame), wxNOT_FOUND);
    }
}

TEST_F(MainFrame, SettingsLiveInTheXdgConfigFolder)
{
    wxString expected;
    // An unset variable would leave the expected text empty, and every path starts with that, so
    // the test must stop here.
    ASSERT_TRUE(wxGetEnv("XDG_CONFIG_HOME", &expected));
    EXPECT_TRUE(SettingsFilePath().StartsWith(expected)) << SettingsFilePath();
    // Destroying the frame stores its geometry, which gives the settings file something to hold
    // before it is looked for.
    DestroyFrame();
    EXPECT_TRUE(wxFileExists(SettingsFilePath()));
}
