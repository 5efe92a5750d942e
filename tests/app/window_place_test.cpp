// Where the main window opens under a window manager, as a user runs it.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "support/data_files.h"
#include "support/event_wait.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "support/window_manager.h"
#include "workspace/tree_ctrl.h"

namespace
{
/// The window with the manager's frame around it, as the screen shows it.
wxRect OnScreen(wxWindow* window)
{
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gtk_widget_get_window(window->GetHandle()), &frame);
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

/// Where the window's own content starts, inside the manager's frame.
wxPoint ContentOrigin(wxWindow* window)
{
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(window->GetHandle()), &x, &y);
    return wxPoint(x, y);
}

void OpenAtTheStoredPlace(const wxPoint& stored)
{
    const pid_t manager = StartWindowManager();
    if (!manager)
    {
        std::fprintf(stderr, "no window manager\n");
        std::_Exit(2);
    }
    ResetSettings();
    wxConfigBase* config = wxConfigBase::Get();
    config->Write("posX", stored.x);
    config->Write("posY", stored.y);
    ArveloMainFrame* frame = GetTestApp().StartMainFrame();
    if (frame)
    {
        // Once framed by the manager, and at the stored place unless it went
        // elsewhere; the toolkit hears of the move a little after the screen shows it.
        WaitFor([&] {
            return gtk_widget_get_mapped(frame->GetHandle()) &&
                   ContentOrigin(frame) != OnScreen(frame).GetPosition() &&
                   OnScreen(frame).GetPosition() == stored && frame->GetPosition() == stored;
        });
        const wxPoint shown = OnScreen(frame).GetPosition();
        const wxPoint told = frame->GetPosition();
        std::fprintf(stderr, "window at %d, %d, told %d, %d\n", shown.x, shown.y, told.x, told.y);
    }
    StopWindowManager(manager);
    std::_Exit(frame ? 0 : 3);
}
} // namespace

// What a close stores is what the window says of its position; the next
// start must show it there, frame and all, and say the same.
TEST(WindowPlace, StoredPositionHoldsUnderAWindowManager)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OpenAtTheStoredPlace(wxPoint(50, 30)), ::testing::ExitedWithCode(0),
                "window at 50, 30, told 50, 30\n");
}

namespace
{
/// True once the window manager has put its frame around the window.
bool Framed(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    return widget && gtk_widget_get_mapped(widget) &&
           ContentOrigin(window) != OnScreen(window).GetPosition();
}

/// Opens each dialog through its command, shown for real, and closes it once
/// the manager has framed it, as a user would after a look.
void OpenAndClose(ArveloMainFrame* frame, int command)
{
    wxDialog* shown = nullptr;
    RealDialogs real([&](wxDialog* dialog) {
        shown = dialog;
        return true;
    });
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!shown || !Framed(shown))
            return;
        closer.Stop();
        if (GTK_IS_DIALOG(shown->GetHandle()))
            gtk_dialog_response(GTK_DIALOG(shown->GetHandle()), GTK_RESPONSE_CANCEL);
        else
            shown->EndModal(wxID_CANCEL);
    });
    closer.Start(20);
    wxCommandEvent event(wxEVT_MENU, command);
    frame->ProcessWindowEvent(event);
    closer.Stop();
}

void StoreAfterDialogs(const wxPoint& stored, const std::vector<int>& commands)
{
    const pid_t manager = StartWindowManager();
    if (!manager)
    {
        std::fprintf(stderr, "no window manager\n");
        std::_Exit(2);
    }
    ResetSettings();
    wxConfigBase* config = wxConfigBase::Get();
    config->Write("posX", stored.x);
    config->Write("posY", stored.y);
    ArveloMainFrame* frame = GetTestApp().StartMainFrame();
    if (!frame)
        std::_Exit(3);
    WaitFor([&] {
        return Framed(frame) && OnScreen(frame).GetPosition() == stored &&
               frame->GetPosition() == stored;
    });
    for (int command : commands)
        OpenAndClose(frame, command);
    PumpEvents();
    frame->Close(true);
    GetTestApp().ReapDestroyed();
    std::fprintf(stderr, "stored %ld, %ld\n", config->ReadLong("posX", -1),
                 config->ReadLong("posY", -1));
    StopWindowManager(manager);
    std::_Exit(0);
}
} // namespace

// Each session must store the place the window was at, whatever dialogs it
// opened: a place off by the frame makes the window creep each time.
TEST(WindowPlace, DialogsOpenedInASessionLeaveTheStoredPlaceAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* what;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"no dialog", {}},
        {"Preferences", {ArveloMainFrame::ID_PREFERENCES}},
        {"About", {wxID_ABOUT}},
        {"Preferences, then About", {ArveloMainFrame::ID_PREFERENCES, wxID_ABOUT}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(StoreAfterDialogs(wxPoint(100, 50), c.commands), ::testing::ExitedWithCode(0),
                    "stored 100, 50\n");
    }
}

namespace
{
/// Leaves a recovery copy behind, as a program that ended without saving
/// does, and stores a place well away from where the manager first maps a window.
void LeaveACopy()
{
    ResetSettings();
    RemoveRecoveryCopies();
    ArveloMainFrame* first = GetTestApp().StartMainFrame();
    if (!first)
        std::_Exit(3);
    first->GetTree()->AddNode(first->GetTree()->GetRootItem(), "unsaved", false);
    first->GetCore()->SetModified(true);
    first->Close(true);
    GetTestApp().ReapDestroyed();
    wxConfigBase::Get()->Write("posX", 700);
    wxConfigBase::Get()->Write("posY", 500);
}

ArveloMainFrame* TheMainFrame()
{
    return dynamic_cast<ArveloMainFrame*>(wxTheApp->GetTopWindow());
}

bool Active(wxWindow* window)
{
    return gtk_window_is_active(GTK_WINDOW(window->GetHandle()));
}

/// Starts with a recovery copy to offer and tells where its question showed:
/// whether the main window was at its place with the focus by then, over the
/// main window or not, and whether it had the focus.
void AskAboutACopyUnderAManager()
{
    const pid_t manager = StartWindowManager();
    if (!manager)
        std::_Exit(2);
    LeaveACopy();

    wxDialog* shown = nullptr;
    bool upFirst = false;
    RealDialogs real([&](wxDialog* dialog) {
        shown = dialog;
        ArveloMainFrame* frame = TheMainFrame();
        upFirst = frame && Framed(frame) && Active(frame) &&
                  OnScreen(frame).GetPosition() == wxPoint(700, 500);
        return true;
    });
    bool over = false;
    bool focused = false;
    int ticks = 0;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ArveloMainFrame* frame = TheMainFrame();
        if (!shown || !frame || !Framed(shown))
            return;
        // Centred on it, as GTK centres a dialog on its parent: a question
        // centred on the window's corner only overlaps it.
        const wxRect question = OnScreen(shown);
        const wxRect main = OnScreen(frame);
        const wxPoint off = question.GetPosition() + question.GetSize() / 2 -
                            (main.GetPosition() + main.GetSize() / 2);
        over = Framed(frame) && std::abs(off.x) <= main.width / 10 &&
               std::abs(off.y) <= main.height / 10;
        focused = Active(shown);
        // The manager hands the focus over a little after it frames the window,
        // later still on a busy machine: up to ten seconds.
        if (!(over && focused) && ++ticks < 500)
            return;
        closer.Stop();
        gtk_dialog_response(GTK_DIALOG(shown->GetHandle()), GTK_RESPONSE_NO);
    });
    closer.Start(20);
    ArveloMainFrame* second = GetTestApp().StartMainFrame();
    WaitFor([&] { return !closer.IsRunning(); }, 30000);
    std::fprintf(
        stderr, "asked: %s, the main window up first: %s, over the main window: %s, focused: %s\n",
        shown ? "yes" : "no", upFirst ? "yes" : "no", over ? "yes" : "no", focused ? "yes" : "no");
    if (second)
        second->Close(true);
    GetTestApp().ReapDestroyed();
    RemoveRecoveryCopies();
    StopWindowManager(manager);
    std::_Exit(0);
}

/// Starts with a recovery copy to offer under a manager that never gives a
/// new window the focus, and tells whether the question came all the same.
void AskAboutACopyWithoutTheFocus()
{
    const pid_t manager = StartWindowManager(DataFile("openbox-no-focus.xml").c_str());
    if (!manager)
        std::_Exit(2);
    LeaveACopy();

    wxDialog* shown = nullptr;
    bool activeFirst = false;
    RealDialogs real([&](wxDialog* dialog) {
        shown = dialog;
        ArveloMainFrame* frame = TheMainFrame();
        activeFirst = frame && Active(frame);
        return true;
    });
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!shown || !Framed(shown))
            return;
        closer.Stop();
        gtk_dialog_response(GTK_DIALOG(shown->GetHandle()), GTK_RESPONSE_NO);
    });
    closer.Start(20);
    ArveloMainFrame* second = GetTestApp().StartMainFrame();
    WaitFor([&] { return !closer.IsRunning(); }, 30000);
    std::fprintf(stderr, "asked: %s, the main window active first: %s\n", shown ? "yes" : "no",
                 activeFirst ? "yes" : "no");
    if (second)
        second->Close(true);
    GetTestApp().ReapDestroyed();
    RemoveRecoveryCopies();
    StopWindowManager(manager);
    std::_Exit(0);
}
} // namespace

// Asked before the manager has the window at its place with the focus, the
// question came up where the window was first mapped, or without the focus.
TEST(WindowPlace, TheRecoveryQuestionOpensOverTheMainWindowWithTheFocus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AskAboutACopyUnderAManager(), ::testing::ExitedWithCode(0),
                "asked: yes, the main window up first: yes, over the main window: yes, "
                "focused: yes\n");
}

// Waiting for the focus must not keep the question away for good.
TEST(WindowPlace, TheRecoveryQuestionComesUnderAManagerThatNeverGivesTheFocus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AskAboutACopyWithoutTheFocus(), ::testing::ExitedWithCode(0),
                "asked: yes, the main window active first: no\n");
}
