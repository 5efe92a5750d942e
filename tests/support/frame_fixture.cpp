#include "support/frame_fixture.h"

#include <wx/config.h>

#include "app/main_frame.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

void FrameTest::SetUp()
{
    ResetSettings();
    frame = GetTestApp().StartMainFrame();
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
    if (!frame)
        return;
    frame->Close(true);
    GetTestApp().ReapDestroyed();
    frame = nullptr;
    core = nullptr;
    menu = nullptr;
    tree = nullptr;
    editor = nullptr;
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Flush();
}

void FrameTest::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

void FrameTest::Select(const wxTreeItemId& item)
{
    tree->SelectItem(item);
    PumpEvents();
}

void FrameTest::Type(const wxString& text)
{
    editor->SetInsertionPointEnd();
    editor->WriteText(text);
    editor->MarkDirty();
}

wxString FrameTest::StatusText() const
{
    return frame->GetStatusBar()->GetStatusText(0);
}
