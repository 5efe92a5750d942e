/*
 * Opens the preferences dialog through the frame's own command, with a callback that inspects or
 * changes its controls before Ok or Cancel is answered. Afterwards it checks the global config,
 * the settings file on disk, and the live editor and tree. The fixtures build on one another: the
 * first works the save box, the second adds font choices and hand-made clicks, and the Markdown
 * one reuses those helpers. A hook runs while the command is still inside its modal dialog, so
 * locals captured by reference are set by the time the command returns.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/fontpicker.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "app/main_frame.h"
#include "core/settings_keys.h"
#include "dialogs/preferences_dialog.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "workspace/font_setting.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Spelled out instead of taken from SettingsKey, so these tests pin the stored name itself.
const char Key[] = "savePrefsOnExit";
// Doubles as the default for reading and as the mark for "no key" in the table below, so no case
// may store this number as a real value.
const long Absent = -12345;

// Gives Absent when the key is missing, which tells a key that was never written from a stored 0.
long StoredValue()
{
    return wxConfigBase::Get()->ReadLong(Key, Absent);
}

// A top-level window stays in wxTopLevelWindows until its destructor runs, and Destroy() puts that
// off, so the count means something only once pending windows have been reaped.
int OpenPreferencesDialogs()
{
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<ArveloPreferencesDialog*>(window))
            ++count;
    return count;
}
} // namespace

class Preferences : public FrameTest
{
protected:
    /// Runs the command; the box is seen, optionally toggled, then the dialog is answered.
    bool Run(int answer, bool toggle)
    {
        // Stays false if the hook ends early, so a caller expecting a ticked box fails as well.
        bool shownTicked = false;
        wxTEST_DIALOG(
            Command(ArveloMainFrame::ID_PREFERENCES),
            ExpectDialog<ArveloPreferencesDialog>(answer, [&](ArveloPreferencesDialog* dialog) {
                wxCheckBox* box = dialog->GetSaveOnExit();
                // ASSERT leaves only the lambda, which returns void; Run itself goes on and
                // returns its bool.
                ASSERT_NE(box, nullptr);
                // Read before the toggle, so the caller learns what the dialog loaded and not what
                // the test made of it.
                shownTicked = box->GetValue();
                if (toggle)
                    box->SetValue(!shownTicked);
            }));
        return shownTicked;
    }
};

TEST_F(Preferences, TheBoxShowsTheKeyAndOnlyOkWritesIt)
{
    struct Case
    {
        const char* what;
        long stored; // Absent: no key
        // What the box must show on opening, before any toggle.
        bool ticked;
        bool toggle;
        int answer;
        // The raw number expected in the config; Absent here means the key must still be missing.
        long after;
    };
    // Any number but 0 shows as ticked, and Ok writes plain 0 or 1. With -3 stored the box opens
    // ticked, is left alone, and Ok turns the entry into 1; with 7 stored Cancel leaves the 7 as
    // it was.
    const Case cases[] = {
        {"no key, Ok writes the default", Absent, true, false, wxID_OK, 1},
        {"no key, Cancel leaves it absent", Absent, true, false, wxID_CANCEL, Absent},
        {"0 shows cleared", 0, false, false, wxID_OK, 0},
        {"0 ticked and Ok writes 1", 0, false, true, wxID_OK, 1},
        {"1 cleared and Ok writes 0", 1, true, true, wxID_OK, 0},
        {"1 cleared and Cancel keeps 1", 1, true, true, wxID_CANCEL, 1},
        {"another value shows ticked", 7, true, false, wxID_CANCEL, 7},
        {"another value and Ok writes 1", -3, true, false, wxID_OK, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxConfigBase* config = wxConfigBase::Get();
        // The cases share one store, so the value left by the case before must go first; for
        // Absent nothing is written after this.
        config->DeleteEntry(Key);
        if (c.stored != Absent)
            config->Write(Key, c.stored);
        EXPECT_EQ(Run(c.answer, c.toggle), c.ticked);
        EXPECT_EQ(StoredValue(), c.after);
        // Without this a dialog merely waiting for deletion would still be counted below.
        GetTestApp().ReapDestroyed();
        EXPECT_EQ(OpenPreferencesDialogs(), 0);
    }
}

// With no key stored the box opens ticked, so the toggle clears it and Ok stores 0.
TEST_F(Preferences, ClearedBoxReachesTheSettingsFileAndStopsTheGeometry)
{
    Run(wxID_OK, true);
    // The file is read only after the frame has gone, since the point is that its end adds no
    // window position.
    DestroyFrame();
    const std::string settings = ReadFileBytes(SettingsFilePath());
    EXPECT_NE(settings.find("savePrefsOnExit=0"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("posX"), std::string::npos) << settings;
}

TEST_F(Preferences, DialogHoldsOneBoxAndCancelBeforeOk)
{
    wxTEST_DIALOG(
        Command(ArveloMainFrame::ID_PREFERENCES),
        ExpectDialog<ArveloPreferencesDialog>(wxID_CANCEL, [this](ArveloPreferencesDialog* d) {
            EXPECT_EQ(d->GetTitle(), "Preferences");
            EXPECT_EQ(d->GetParent(), frame);
            EXPECT_TRUE(d->HasFlag(wxCAPTION));
            EXPECT_TRUE(d->HasFlag(wxSYSTEM_MENU));
            EXPECT_FALSE(d->HasFlag(wxRESIZE_BORDER));
            EXPECT_FALSE(d->HasFlag(wxMINIMIZE_BOX));
            EXPECT_FALSE(d->HasFlag(wxMAXIMIZE_BOX));
            EXPECT_EQ(d->GetSaveOnExit()->GetLabel(), "Save preferences on exit");

            // The windows in their keyboard order: the box with the check box,
            // the fonts' box, Cancel, Ok.
            const wxWindowList& children = d->GetChildren();
            // Direct children only: the check boxes and font pickers have a static box as parent
            // and are not counted here.
            ASSERT_EQ(children.size(), 4u);
            auto* box = dynamic_cast<wxStaticBox*>(children[0]);
            auto* fontBox = dynamic_cast<wxStaticBox*>(children[1]);
            auto* cancel = dynamic_cast<wxButton*>(children[2]);
            auto* ok = dynamic_cast<wxButton*>(children[3]);
            // The labels and positions below go through all four pointers, so a failed cast has to
            // stop the hook here.
            ASSERT_TRUE(box && fontBox && cancel && ok);
            EXPECT_EQ(box->GetLabel(), "General");
            EXPECT_EQ(fontBox->GetLabel(), "Fonts");
            EXPECT_EQ(d->GetSaveOnExit()->GetParent(), box);
            EXPECT_EQ(cancel->GetId(), wxID_CANCEL);
            EXPECT_EQ(cancel->GetLabel(), "&Cancel");
            EXPECT_EQ(ok->GetId(), wxID_OK);
            EXPECT_EQ(ok->GetLabel(), "&Ok");
            d->Layout(); // as showing it would
            EXPECT_LT(cancel->GetPosition().x, ok->GetPosition().x);
            EXPECT_LT(box->GetPosition().y, fontBox->GetPosition().y);
            EXPECT_LT(fontBox->GetPosition().y, ok->GetPosition().y);

            wxSizer* outer = d->GetSizer();
            ASSERT_NE(outer, nullptr);
            // The General box, the Fonts box and the row of buttons, from top to bottom.
            ASSERT_EQ(outer->GetItemCount(), 3u);
            // A bare 0 would be ambiguous, as GetItem also takes a window or a sizer pointer;
            // size_t{0} picks the overload by index.
            auto* general = dynamic_cast<wxStaticBoxSizer*>(outer->GetItem(size_t{0})->GetSizer());
            wxSizer* buttons = outer->GetItem(size_t{2})->GetSizer();
            ASSERT_TRUE(general && buttons);
            EXPECT_EQ(general->GetStaticBox(), box);
            EXPECT_EQ(general->GetOrientation(), wxHORIZONTAL);
            struct Placed
            {
                // Null when the sizer does not hold the window asked for, hence the assertion at
                // the top of the loop.
                wxSizerItem* item;
                int flags;
            };
            const Placed placed[] = {
                {outer->GetItem(size_t{0}), wxALIGN_CENTER | wxALL},
                {outer->GetItem(size_t{2}), wxALIGN_CENTER | wxALL},
                {general->GetItem(d->GetSaveOnExit()), wxEXPAND | wxALL},
                {buttons->GetItem(cancel), wxALIGN_CENTER | wxALL},
                {buttons->GetItem(ok), wxALIGN_CENTER | wxALL},
            };
            for (const Placed& p : placed)
            {
                ASSERT_NE(p.item, nullptr);
                // Compared whole, so an extra flag fails just as a missing one does.
                EXPECT_EQ(p.item->GetFlag(), p.flags);
                EXPECT_EQ(p.item->GetBorder(), 5);
                EXPECT_EQ(p.item->GetProportion(), 0);
            }
            // As small as the contents allow.
            EXPECT_EQ(d->GetSize(), d->GetBestSize());
        }));
}

// A child process, since a settings store that is gone cannot be brought back
// to on-demand creation within one run.
TEST_F(Preferences, WithoutASettingsStoreTheDialogIsEmptyAndNothingIsTouched)
{
    // Expectations that fail in the child do not reach the parent's results, so the child prints
    // HasFailure() with its findings and the parent matches that line. The starting values -1 and
    // true cannot match it, so a hook that never ran fails too.
    EXPECT_EXIT(
        {
            // The window's own store stays alive for the window; only the global one goes.
            wxConfigBase::Set(nullptr);
            wxConfigBase::DontCreateOnDemand();
            int children = -1;
            bool hasBox = true;
            for (int answer : {wxID_OK, wxID_CANCEL})
                wxTEST_DIALOG(Command(ArveloMainFrame::ID_PREFERENCES),
                              ExpectDialog<ArveloPreferencesDialog>(
                                  answer, [&](ArveloPreferencesDialog* dialog) {
                                      // Overwritten for each answer, so the printed numbers are
                                      // those of the Cancel run, the last one.
                                      children = static_cast<int>(dialog->GetChildren().size());
                                      hasBox = dialog->GetSaveOnExit() != nullptr;
                                      EXPECT_EQ(dialog->GetTitle(), "Preferences");
                                  }));
            std::fprintf(stderr, "children=%d box=%d store=%d failed=%d\n", children, hasBox,
                         wxConfigBase::Get() != nullptr, ::testing::Test::HasFailure());
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "children=0 box=0 store=0 failed=0");
}

namespace
{
// Only face and point size are compared, because a style read back from the editor and a wxFont
// may differ in other attributes and still count as the same choice.
struct ShownFont
{
    wxString face;
    int size;
    bool operator==(const ShownFont&) const = default;
};

// Lets GoogleTest print the face and size when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ShownFont& font)
{
    return out << font.face.utf8_string() << " " << font.size;
}

ShownFont Of(const wxFont& font)
{
    return {font.GetFaceName(), font.GetPointSize()};
}

// Scintilla keeps the zoom apart from the style's size, so a zoomed editor still reports the size
// that was set.
ShownFont EditorShows(ArveloTextCtrl* editor)
{
    return {editor->StyleGetFaceName(wxSTC_STYLE_DEFAULT),
            editor->StyleGetSize(wxSTC_STYLE_DEFAULT)};
}

// The key must start a line and be followed by "=", so a longer key ending in the same letters
// does not match. The newline put in front of the text lets a key on the very first line match as
// well.
bool InSettingsFile(const char* key)
{
    const std::string settings = std::string("\n").append(ReadFileBytes(SettingsFilePath()));
    return settings.find(std::string("\n").append(key).append("=")) != std::string::npos;
}

// The two choices differ in face and in size, so mixing up the editor's picker and the tree's
// would show.
const wxFont EditorChoice(wxFontInfo(15).FaceName("DejaVu Serif"));
const wxFont TreeChoice(wxFontInfo(13).FaceName("DejaVu Sans Mono"));
} // namespace

// The Run declared here hides the base class's bool version, so tests on this fixture pass a
// callback.
class PreferredFonts : public Preferences
{
protected:
    /// Runs the command; act sees the dialog as loaded, then it is answered.
    void Run(int answer, const std::function<void(ArveloPreferencesDialog*)>& act)
    {
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_PREFERENCES),
                      ExpectDialog<ArveloPreferencesDialog>(answer, act));
    }

    /// What a click on a "Use the desktop's font" box does.
    static void Click(wxCheckBox* box)
    {
        // SetValue sends no event, so the event is built by hand. The box changes first, so that a
        // handler sees the new state whether it asks the box or the event.
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(box->GetValue());
        // A command event travels up to the parents, so a handler bound on the dialog is reached
        // as well as one on the box.
        box->ProcessWindowEvent(event);
    }

    // Expects both desktop boxes ticked, as in a dialog opened with no fonts stored. Click
    // toggles, so with cleared boxes it would tick them and disable the pickers again.
    static void Choose(ArveloPreferencesDialog* d)
    {
        Click(d->GetEditorDesktopFont());
        Click(d->GetTreeDesktopFont());
        EXPECT_TRUE(d->GetEditorFont()->IsEnabled());
        d->GetEditorFont()->SetSelectedFont(EditorChoice);
        d->GetTreeFont()->SetSelectedFont(TreeChoice);
    }
};

TEST_F(PreferredFonts, TheDesktopsFontsUntilOthersAreChosen)
{
    // Taken before the dialog opens, to show afterwards that Ok with both boxes ticked changed
    // nothing.
    const ShownFont desktopEditor = Of(ArveloTextCtrl::DesktopFont());
    const ShownFont desktopTree = Of(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    EXPECT_EQ(EditorShows(editor), desktopEditor);
    EXPECT_EQ(Of(tree->GetFont()), desktopTree);
    Run(wxID_OK, [&](ArveloPreferencesDialog* d) {
        EXPECT_EQ(d->GetEditorDesktopFont()->GetLabel(), "Use the desktop's font");
        EXPECT_TRUE(d->GetEditorDesktopFont()->GetValue());
        EXPECT_TRUE(d->GetTreeDesktopFont()->GetValue());
        EXPECT_FALSE(d->GetEditorFont()->IsEnabled());
        EXPECT_FALSE(d->GetTreeFont()->IsEnabled());
        // The picker is disabled but still shows the font in use.
        EXPECT_EQ(Of(d->GetEditorFont()->GetSelectedFont()), desktopEditor);
        EXPECT_EQ(Of(d->GetTreeFont()->GetSelectedFont()), desktopTree);
    });
    // A missing key stands for the desktop's font; Ok does not write the current one out.
    EXPECT_FALSE(InSettingsFile(SettingsKey::EditorFont));
    EXPECT_FALSE(InSettingsFile(SettingsKey::TreeFont));
    EXPECT_EQ(EditorShows(editor), desktopEditor);
}

// Applied at Ok, on disk then, and again at the next start; the zoom is
// drawn over the new font as over the old.
TEST_F(PreferredFonts, ChosenFontsApplyAtOnceAndSurviveARestart)
{
    // One step in from the start gives the zoom of 1 that must outlast both the font change and
    // the restart.
    Command(ArveloMainFrame::ID_ZOOM_IN);
    Run(wxID_CANCEL, Choose);
    // The dialog held new fonts when it was cancelled; neither the editor nor the file may have
    // taken them.
    EXPECT_EQ(EditorShows(editor), Of(ArveloTextCtrl::DesktopFont()));
    EXPECT_FALSE(InSettingsFile(SettingsKey::EditorFont));

    // Choose works a second time because Cancel left both boxes to open ticked again.
    Run(wxID_OK, Choose);
    EXPECT_EQ(EditorShows(editor), Of(EditorChoice));
    EXPECT_EQ(Of(tree->GetFont()), Of(TreeChoice));
    EXPECT_EQ(editor->GetZoom(), 1);
    EXPECT_TRUE(InSettingsFile(SettingsKey::EditorFont));
    EXPECT_TRUE(InSettingsFile(SettingsKey::TreeFont));

    RestartFrame();
    EXPECT_EQ(EditorShows(editor), Of(EditorChoice));
    EXPECT_EQ(Of(tree->GetFont()), Of(TreeChoice));
    EXPECT_EQ(editor->GetZoom(), 1);

    // Back to the desktop's for the editor only.
    Run(wxID_OK, [](ArveloPreferencesDialog* d) {
        EXPECT_FALSE(d->GetEditorDesktopFont()->GetValue());
        EXPECT_EQ(Of(d->GetEditorFont()->GetSelectedFont()), Of(EditorChoice));
        // The box opened cleared, so this one click ticks it.
        Click(d->GetEditorDesktopFont());
        EXPECT_FALSE(d->GetEditorFont()->IsEnabled());
    });
    EXPECT_EQ(EditorShows(editor), Of(ArveloTextCtrl::DesktopFont()));
    EXPECT_EQ(Of(tree->GetFont()), Of(TreeChoice));
    // Going back to the desktop's font removes the editor's key, while the tree's key stays.
    EXPECT_FALSE(InSettingsFile(SettingsKey::EditorFont));
    EXPECT_TRUE(InSettingsFile(SettingsKey::TreeFont));
    RestartFrame();
    EXPECT_EQ(EditorShows(editor), Of(ArveloTextCtrl::DesktopFont()));
    EXPECT_EQ(Of(tree->GetFont()), Of(TreeChoice));
}

// Adds nothing to the font fixture but a suite name of its own.
class MarkdownPreference : public PreferredFonts
{
};

// Off at first; a change applies at Ok, is on disk then and again at the
// next start.
TEST_F(MarkdownPreference, OffAtFirstAppliedAtOkAndKept)
{
    EXPECT_FALSE(editor->HasMarkdownColours());
    Run(wxID_CANCEL, [](ArveloPreferencesDialog* d) {
        ASSERT_NE(d->GetMarkdownColours(), nullptr);
        EXPECT_EQ(d->GetMarkdownColours()->GetLabel(), "Colour &Markdown in notes");
        EXPECT_EQ(d->GetMarkdownColours()->GetParent(), d->GetSaveOnExit()->GetParent());
        EXPECT_FALSE(d->GetMarkdownColours()->GetValue());
        // No click is needed here, unlike the desktop font boxes: no other control is expected to
        // follow this one at once.
        d->GetMarkdownColours()->SetValue(true);
    });
    EXPECT_FALSE(editor->HasMarkdownColours());
    EXPECT_FALSE(InSettingsFile(SettingsKey::MarkdownColours));

    Run(wxID_OK, [](ArveloPreferencesDialog* d) { d->GetMarkdownColours()->SetValue(true); });
    EXPECT_TRUE(editor->HasMarkdownColours());
    EXPECT_EQ(editor->GetLexer(), wxSTC_LEX_MARKDOWN);
    EXPECT_NE(ReadFileBytes(SettingsFilePath()).find("markdownColours=1"), std::string::npos);

    RestartFrame();
    EXPECT_TRUE(editor->HasMarkdownColours());
    EXPECT_EQ(editor->GetLexer(), wxSTC_LEX_MARKDOWN);
    Run(wxID_OK, [](ArveloPreferencesDialog* d) {
        EXPECT_TRUE(d->GetMarkdownColours()->GetValue());
        d->GetMarkdownColours()->SetValue(false);
    });
    EXPECT_FALSE(editor->HasMarkdownColours());
    // Clearing the box writes 0 and keeps the key, where a font put back to the desktop's loses
    // its key.
    EXPECT_NE(ReadFileBytes(SettingsFilePath()).find("markdownColours=0"), std::string::npos);
    RestartFrame();
    EXPECT_FALSE(editor->HasMarkdownColours());
    EXPECT_NE(editor->GetLexer(), wxSTC_LEX_MARKDOWN);
}
