/*
 * Takes the main window through a test: settings are cleared, the real start-up opens the window,
 * and its parts are kept in shared pointers that the input helpers use unchecked. Closing reaps
 * the window and nulls those pointers, so a null frame means nothing is left to close. Recovery
 * copies live on disk and are removed separately, after the close.
 */
#include "support/frame_fixture.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include "app/main_frame.h"
#include "core/recovery_store.h"
#include "support/event_wait.h"
#include "support/test_app.h"
#include "support/visible_text.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

void FrameTest::SetUp()
{
    ResetSettings();
    StartFrame();
}

void FrameTest::StartFrame()
{
    frame = GetTestApp().StartMainFrame();
    // A failure returns only from this function, so the other pointers stay null and
    // RestartFrame's caller carries on.
    ASSERT_NE(frame, nullptr);
    core = frame->GetCore();
    menu = frame->GetMenu();
    tree = frame->GetTree();
    editor = frame->GetEditor();
}

void FrameTest::TearDown()
{
    DestroyFrame();
}

void FrameTest::DestroyFrame()
{
    DestroyFrameKeepingCopy();
    // Also what a window the test closed itself left behind.
    RemoveRecoveryCopies();
}

void FrameTest::DestroyFrameKeepingCopy()
{
    // Null once a test has reaped a window that closed itself; TearDown still comes through here.
    if (!frame)
        return;
    frame->Close(true);
    ReapClosedFrame();
    // Get(false) gives null rather than creating a store; flushing puts unsaved settings on disk
    // for the next start.
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Flush();
}

void FrameTest::RestartFrame(const std::function<void()>& between)
{
    DestroyFrame();
    if (between)
        between();
    StartFrame();
}

void FrameTest::ReapClosedFrame()
{
    GetTestApp().ReapDestroyed();
    frame = nullptr;
    core = nullptr;
    menu = nullptr;
    tree = nullptr;
    editor = nullptr;
}

void FrameTest::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

void FrameTest::Select(const wxTreeItemId& item)
{
    // Selecting the selected node again sends nothing to wait for.
    if (tree->IsSelected(item))
    {
        PumpEvents();
        return;
    }
    // Set up before SelectItem, as the event can be sent during that call.
    AwaitedEvent<wxTreeEvent> changed(
        tree, wxEVT_TREE_SEL_CHANGED,
        [&item](const wxTreeEvent& event) { return event.GetItem() == item; });
    tree->SelectItem(item);
    changed.Wait("the selection to move to \"" + Utf8(tree->GetItemText(item)) + "\"");
}

void FrameTest::Type(const wxString& text)
{
    editor->SetInsertionPointEnd();
    editor->WriteText(text);
}

wxString FrameTest::StatusText() const
{
    return frame->GetStatusBar()->GetStatusText(0);
}

wxString RecoveryFolder()
{
    return wxString(ArveloRecoveryStore::DefaultFolder().c_str(), wxConvFile);
}

std::vector<wxString> RecoveryFiles(const wxString& suffix)
{
    std::vector<wxString> files;
    wxDir dir(RecoveryFolder());
    wxString name;
    // Hidden files count too; subfolders are left out.
    if (dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN))
        do
        {
            if (suffix.empty() || name.EndsWith(suffix))
                files.push_back(RecoveryFolder() + "/" + name);
        } while (dir.GetNext(&name));
    std::sort(files.begin(), files.end());
    return files;
}

void RemoveRecoveryCopies()
{
    // The list is complete before the first removal, so no directory scan is disturbed.
    for (const wxString& file : RecoveryFiles())
        wxRemoveFile(file);
}
