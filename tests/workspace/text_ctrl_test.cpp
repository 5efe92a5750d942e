#include <gtest/gtest.h>

#include <vector>

#include <gtk/gtk.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include "core/document_core.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "support/tree_walk.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
wxTreeItemId NodeLabelled(ArveloTreeCtrl* tree, const wxString& label)
{
    wxTreeItemId found;
    WalkTree(*tree, tree->GetRootItem(), [&](const wxTreeItemId& item, size_t) {
        if (!found.IsOk() && tree->GetItemText(item) == label)
            found = item;
    });
    return found;
}

// Counts the text-changed notices the rest of the program listens to.
class TextNotices
{
public:
    explicit TextNotices(wxWindow* editor) : m_editor(editor)
    {
        m_editor->Bind(wxEVT_TEXT, &TextNotices::OnText, this);
    }
    ~TextNotices() { m_editor->Unbind(wxEVT_TEXT, &TextNotices::OnText, this); }
    TextNotices(const TextNotices&) = delete;
    TextNotices& operator=(const TextNotices&) = delete;
    int Count() const { return m_count; }

private:
    void OnText(wxCommandEvent& event)
    {
        ++m_count;
        event.Skip();
    }
    wxWindow* m_editor;
    int m_count = 0;
};

// The desktop switching between its light and dark theme, as GTK tells the
// toolkit of it; back to light when done.
class DesktopTheme
{
public:
    ~DesktopTheme() { Switch(false); }
    static void Switch(bool dark)
    {
        GtkSettings* settings = gtk_settings_get_default();
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
        // Setting the theme's name again is what makes the toolkit look anew.
        g_object_set(settings, "gtk-theme-name", "Adwaita", nullptr);
        PumpEvents();
    }
};

bool IsDark(const wxColour& colour)
{
    return colour.GetLuminance() < 0.5;
}
} // namespace

class NoteEditorHistory : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        core->LoadDocument(ARVELO_TEST_DATA "/recovery-notes.xml");
        core->SetModified(false);
    }

    void TypeKeys(const wxString& text)
    {
        editor->SetFocus();
        editor->DocumentEnd();
        wxUIActionSimulator().Text(text.utf8_str());
        PumpEvents();
    }
};

TEST_F(NoteEditorHistory, AShownNoteIsUnmodifiedWithNothingToUndo)
{
    struct Case
    {
        const char* label;
        wxString note;
    } cases[] = {
        {"second", "note of second"},
        // Kept in ISO-8859-1 by the reader: the editor must widen it.
        {"third one", wxString::FromUTF8("x < y, caf\xc3\xa9")},
        {"empty", ""},
    };
    Select(NodeLabelled(tree, "first"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // What was typed into the note shown before must not be undoable here.
        TypeKeys("typed before");
        ASSERT_TRUE(editor->IsModified());
        Select(NodeLabelled(tree, c.label));
        EXPECT_EQ(editor->GetValue(), c.note);
        EXPECT_FALSE(editor->IsModified());
        EXPECT_FALSE(editor->CanUndo());
        editor->Undo();
        EXPECT_EQ(editor->GetValue(), c.note);
    }
}

TEST_F(NoteEditorHistory, TypingMarksTheNoteModifiedAndTellsTheListeners)
{
    Select(NodeLabelled(tree, "second"));
    TextNotices notices(editor);
    TypeKeys(" typed");
    EXPECT_EQ(editor->GetValue(), "note of second typed");
    EXPECT_TRUE(editor->IsModified());
    EXPECT_GE(notices.Count(), 1);

    // Showing another note is no change anyone must hear of.
    const int typed = notices.Count();
    Select(NodeLabelled(tree, "first"));
    EXPECT_EQ(notices.Count(), typed);
    EXPECT_TRUE(core->IsModified());
}

// A word at a time, as text editors take typing back: the blanks typed
// before a word go back with it, marks after a word with the word.
TEST_F(NoteEditorHistory, CtrlZTakesTheTypingBackAWordAtATime)
{
    struct Case
    {
        const char* typed;
        std::vector<const char*> back; // after each Ctrl+Z
    };
    const Case cases[] = {
        {" typed", {"note of second"}},
        {" and more", {"note of second and", "note of second"}},
        {"  two  blanks", {"note of second  two", "note of second"}},
        {", then. Done", {"note of second, then.", "note of second,", "note of second"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        core->LoadDocument(ARVELO_TEST_DATA "/recovery-notes.xml");
        core->SetModified(false);
        Select(NodeLabelled(tree, "second"));
        TypeKeys(c.typed);
        ASSERT_EQ(editor->GetValue(), wxString("note of second") + c.typed);
        for (const char* back : c.back)
        {
            wxUIActionSimulator().Char('z', wxMOD_CONTROL);
            PumpEvents();
            EXPECT_EQ(editor->GetValue(), wxString(back));
        }
        EXPECT_FALSE(editor->IsModified());

        // Leaving the note now stores nothing and marks nothing.
        Select(NodeLabelled(tree, "first"));
        EXPECT_FALSE(core->IsModified());
    }
}

TEST_F(NoteEditorHistory, InputMethodTextGoesIntoTheNote)
{
    Select(NodeLabelled(tree, "second"));
    editor->SetFocus();
    editor->DocumentEnd();
    // What an input method commits, as GTK hands it over.
    g_signal_emit_by_name(editor->m_imContext, "commit", "\xe6\xbc\xa2\xe5\xad\x97");
    PumpEvents();
    EXPECT_EQ(editor->GetValue(), wxString::FromUTF8("note of second\xe6\xbc\xa2\xe5\xad\x97"));
    EXPECT_TRUE(editor->IsModified());
}

using NoteEditorColours = FrameTest;

TEST_F(NoteEditorColours, FollowTheDesktopsLightAndDarkTheme)
{
    DesktopTheme restore;
    for (bool dark : {true, false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        DesktopTheme::Switch(dark);
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        ASSERT_EQ(IsDark(window), dark) << "the theme did not switch";
        for (int style : {wxSTC_STYLE_DEFAULT, 0})
        {
            EXPECT_EQ(editor->StyleGetBackground(style), window) << "style " << style;
            EXPECT_EQ(editor->StyleGetForeground(style), text) << "style " << style;
        }
        EXPECT_EQ(editor->GetCaretForeground(), text);
    }
}
