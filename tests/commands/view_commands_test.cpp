/*
 * Drives the editor's view commands through the real main frame and checks zoom and word wrap at
 * three places: the editor control, the menu state and the settings file on disk. Commands arrive
 * as menu commands, simulated key presses or a hand-made wheel event, and the tests then read the
 * result back from the editor. OnDisk reads the file itself, so a value found there before
 * RestartFrame was written when it changed, not when the frame closed. The checks after a restart
 * show that the stored value is applied again.
 */
#include <gtest/gtest.h>

#include <string>

#include <wx/config.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/settings_keys.h"
#include "support/event_wait.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"

namespace
{
// A key's value as the settings file on disk holds it, "(none)" without one.
std::string OnDisk(const char* key)
{
    // The leading newline lets a key on the very first line match too. Searching for newline, key
    // and "=" together also stops a key from matching the tail of a longer one.
    const std::string settings = std::string("\n").append(ReadFileBytes(SettingsFilePath()));
    const std::string line = std::string("\n") + key + "=";
    const std::size_t at = settings.find(line);
    if (at == std::string::npos)
        return "(none)";
    const std::size_t start = at + line.size();
    // On a last line without a newline, find returns npos; the count is then still huge and substr
    // stops at the end of the text.
    return settings.substr(start, settings.find('\n', start) - start);
}

// What the default style's font is: the zoom must leave it alone.
std::pair<wxString, int> EditorFont(ArveloTextCtrl* editor)
{
    return {editor->StyleGetFaceName(wxSTC_STYLE_DEFAULT),
            editor->StyleGetSize(wxSTC_STYLE_DEFAULT)};
}
} // namespace

class ViewCommands : public FrameTest
{
protected:
    /// What a click on the check item does: GTK ticks it, then tells the window.
    void ClickWordWrap()
    {
        wxMenuItem* item = menu->FindItem(ArveloMainFrame::ID_WORD_WRAP);
        // Check changes the tick without sending a command event, so the event has to be sent by
        // hand. It comes second because it carries the new state.
        item->Check(!item->IsChecked());
        menu->GetMenu(3)->SendEvent(ArveloMainFrame::ID_WORD_WRAP, item->IsChecked());
    }

    bool Enabled(int id)
    {
        // Runs the update handlers now; otherwise IsEnabled could report the state from before the
        // last command. Index 3 is the fourth menu, so moving menus breaks this.
        menu->GetMenu(3)->UpdateUI(frame);
        return menu->IsEnabled(id);
    }
};

TEST_F(ViewCommands, TheMenuZoomsWithinBoundsAndKeepsTheFont)
{
    const auto font = EditorFont(editor);
    EXPECT_EQ(editor->GetZoom(), 0);
    EXPECT_FALSE(Enabled(ArveloMainFrame::ID_ZOOM_NORMAL));
    Command(ArveloMainFrame::ID_ZOOM_IN);
    Command(ArveloMainFrame::ID_ZOOM_IN);
    EXPECT_EQ(editor->GetZoom(), 2);
    EXPECT_EQ(EditorFont(editor), font);
    EXPECT_TRUE(Enabled(ArveloMainFrame::ID_ZOOM_NORMAL));
    Command(ArveloMainFrame::ID_ZOOM_NORMAL);
    EXPECT_EQ(editor->GetZoom(), 0);
    Command(ArveloMainFrame::ID_ZOOM_OUT);
    EXPECT_EQ(editor->GetZoom(), -1);
    EXPECT_EQ(EditorFont(editor), font);

    // From -1, 21 steps reach 20 and the other 19 must change nothing. On the way down, 30 steps
    // reach -10 and 10 are left over.
    for (int i = 0; i < 40; ++i)
        Command(ArveloMainFrame::ID_ZOOM_IN);
    EXPECT_EQ(editor->GetZoom(), 20);
    EXPECT_FALSE(Enabled(ArveloMainFrame::ID_ZOOM_IN));
    EXPECT_TRUE(Enabled(ArveloMainFrame::ID_ZOOM_OUT));
    for (int i = 0; i < 40; ++i)
        Command(ArveloMainFrame::ID_ZOOM_OUT);
    EXPECT_EQ(editor->GetZoom(), -10);
    EXPECT_FALSE(Enabled(ArveloMainFrame::ID_ZOOM_OUT));
    EXPECT_EQ(EditorFont(editor), font);
}

// Typed in the editor, whose own key map has none of them.
TEST_F(ViewCommands, EachZoomKeyActsInTheEditor)
{
    // The last field is the zoom expected from a start of 5: 6 after a step in, 4 after a step
    // out, 0 after a reset.
    const struct
    {
        const char* what;
        int key;
        int modifiers;
        int zoom;
    } keys[] = {
        {"Ctrl+=", '=', wxMOD_CONTROL, 6},
        {"Ctrl++", '=', wxMOD_CONTROL | wxMOD_SHIFT, 6},
        {"Ctrl+keypad +", WXK_NUMPAD_ADD, wxMOD_CONTROL, 6},
        {"Ctrl+-", '-', wxMOD_CONTROL, 4},
        {"Ctrl+keypad -", WXK_NUMPAD_SUBTRACT, wxMOD_CONTROL, 4},
        {"Ctrl+0", '0', wxMOD_CONTROL, 0},
    };
    editor->ChangeValue("some text");
    frame->Raise();
    // Simulated keys go to whichever window has the keyboard, so the frame must be active first.
    ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
    wxUIActionSimulator keyboard;
    for (const auto& k : keys)
    {
        SCOPED_TRACE(k.what);
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == editor; }));
        editor->SetZoom(5);
        keyboard.Char(k.key, k.modifiers);
        // The key press comes back through the event loop, so the result is waited for.
        EXPECT_TRUE(WaitFor([&] { return editor->GetZoom() == k.zoom; })) << editor->GetZoom();
        EXPECT_EQ(editor->GetValue(), "some text");
    }
}

TEST_F(ViewCommands, CtrlWheelZoomsAndTheZoomIsKept)
{
    const auto wheel = [this](int rotation, bool ctrl) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(editor);
        event.m_wheelRotation = rotation;
        // A rotation of 120 over a delta of 120 is one notch, hence one zoom step.
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        event.m_controlDown = ctrl;
        editor->ProcessWindowEvent(event);
    };
    wheel(120, true);
    wheel(120, true);
    EXPECT_EQ(editor->GetZoom(), 2);
    wheel(-120, true);
    EXPECT_EQ(editor->GetZoom(), 1);
    // Without Ctrl the wheel must leave the zoom alone.
    wheel(120, false);
    EXPECT_EQ(editor->GetZoom(), 1);
    EXPECT_EQ(OnDisk(SettingsKey::EditorZoom), "1");
    RestartFrame();
    EXPECT_EQ(editor->GetZoom(), 1);
}

TEST_F(ViewCommands, TheZoomIsOnDiskAtOnceAndSurvivesARestart)
{
    EXPECT_EQ(OnDisk(SettingsKey::EditorZoom), "(none)");
    const auto font = EditorFont(editor);
    Command(ArveloMainFrame::ID_ZOOM_IN);
    Command(ArveloMainFrame::ID_ZOOM_IN);
    Command(ArveloMainFrame::ID_ZOOM_IN);
    EXPECT_EQ(OnDisk(SettingsKey::EditorZoom), "3");
    RestartFrame();
    EXPECT_EQ(editor->GetZoom(), 3);
    EXPECT_EQ(EditorFont(editor), font);
    Command(ArveloMainFrame::ID_ZOOM_NORMAL);
    // Going back to normal stores an explicit 0, unlike the missing key at the start.
    EXPECT_EQ(OnDisk(SettingsKey::EditorZoom), "0");

    // Set outside the program, beyond what the component draws.
    RestartFrame([] { wxConfigBase::Get()->Write(SettingsKey::EditorZoom, 99L); });
    // The stored 99 is cut to the same upper bound the menu stops at.
    EXPECT_EQ(editor->GetZoom(), 20);
}

TEST_F(ViewCommands, WordWrapIsOnByDefaultAndItsChoiceIsKept)
{
    EXPECT_TRUE(menu->IsChecked(ArveloMainFrame::ID_WORD_WRAP));
    EXPECT_EQ(editor->GetWrapMode(), wxSTC_WRAP_WORD);
    EXPECT_FALSE(editor->GetUseHorizontalScrollBar());

    ClickWordWrap();
    EXPECT_EQ(editor->GetWrapMode(), wxSTC_WRAP_NONE);
    EXPECT_TRUE(editor->GetUseHorizontalScrollBar());
    EXPECT_EQ(OnDisk(SettingsKey::WordWrap), "0");
    RestartFrame();
    // Tick and wrap mode are checked separately, since one could be restored without the other.
    EXPECT_FALSE(menu->IsChecked(ArveloMainFrame::ID_WORD_WRAP));
    EXPECT_EQ(editor->GetWrapMode(), wxSTC_WRAP_NONE);

    ClickWordWrap();
    EXPECT_EQ(editor->GetWrapMode(), wxSTC_WRAP_WORD);
    EXPECT_EQ(OnDisk(SettingsKey::WordWrap), "1");
    RestartFrame();
    EXPECT_TRUE(menu->IsChecked(ArveloMainFrame::ID_WORD_WRAP));
    EXPECT_EQ(editor->GetWrapMode(), wxSTC_WRAP_WORD);
}
