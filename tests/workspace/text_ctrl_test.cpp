/*
 * Drives the note editor inside a running main frame and checks what a user would see: undo, typed
 * text, theme colours, keys, the context menu and link marks. A typical test loads the sample
 * document, selects a node by its label so that the editor shows that note, sends simulated keys
 * or menu commands, lets the events run and compares the editor's text. Simulated keys go to
 * whichever window has the focus, so the helpers set it before typing. The document, the clipboard
 * and the desktop theme are shared by the steps of a test, which is why loops over cases put them
 * back into a known state first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "history/history.h"
#include "support/desktop_theme.h"
#include "support/event_wait.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "support/tree_walk.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The walk has no way to stop early, so the test on found keeps the first match and ignores later
// nodes with the same label. With no match the returned id is not Ok, and a caller that selects it
// has mistyped a label of the sample document.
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
    // Listens from construction to destruction, so the place where a test declares the object
    // decides which changes are counted. The editor must outlive it, since the destructor unbinds
    // through the stored pointer.
    explicit TextNotices(wxWindow* editor) : m_editor(editor)
    {
        m_editor->Bind(wxEVT_TEXT, &TextNotices::OnText, this);
    }
    ~TextNotices() { m_editor->Unbind(wxEVT_TEXT, &TextNotices::OnText, this); }
    // A copy would never have been bound itself, as the handler is tied to the address of the
    // first object, yet its destructor would try to unbind.
    TextNotices(const TextNotices&) = delete;
    TextNotices& operator=(const TextNotices&) = delete;
    int Count() const { return m_count; }

private:
    void OnText(wxCommandEvent& event)
    {
        ++m_count;
        // Without Skip the event would stop here and the program's own listeners would miss the
        // change, so that counting would alter what is being tested.
        event.Skip();
    }
    wxWindow* m_editor;
    int m_count = 0;
};

// Luminance runs from 0 for black to 1 for white, so a window background near black counts as dark
// and one near white as light. A colour at exactly 0.5 counts as light.
bool IsDark(const wxColour& colour)
{
    return colour.GetLuminance() < 0.5;
}
} // namespace

// Tests of undo and of the modified state. The fixture opens the sample document with no node
// chosen, so each test selects the note it needs and then types through TypeKeys.
class NoteEditorHistory : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        core->LoadDocument(ARVELO_TEST_DATA "/recovery-notes.xml");
        // Cleared after loading, so that a later core->IsModified() can only come from what the
        // test itself did.
        core->SetModified(false);
    }

    // Appends to the note, wherever the caret stood before. The keys reach the editor as real key
    // events, so the text and its undo steps are there only after PumpEvents has handled them.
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
    // Gives the first case a note to type into. After that each case types into the note left by
    // the one before: first, then second, then third one.
    Select(NodeLabelled(tree, "first"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // What was typed into the note shown before must not be undoable here.
        TypeKeys("typed before");
        // Were nothing typed here, the checks below would pass without showing that the undo steps
        // of the last note are dropped.
        ASSERT_TRUE(editor->IsModified());
        Select(NodeLabelled(tree, c.label));
        EXPECT_EQ(editor->GetValue(), c.note);
        EXPECT_FALSE(editor->IsModified());
        EXPECT_FALSE(editor->CanUndo());
        // Called although CanUndo has just said no: an undo step left over would show here as
        // changed text, such as the previous note coming back.
        editor->Undo();
        EXPECT_EQ(editor->GetValue(), c.note);
    }
}

TEST_F(NoteEditorHistory, TypingMarksTheNoteModifiedAndTellsTheListeners)
{
    Select(NodeLabelled(tree, "second"));
    // Declared after the selection, so that the count starts at zero with the note already on show
    // and holds the typing alone.
    TextNotices notices(editor);
    TypeKeys(" typed");
    EXPECT_EQ(editor->GetValue(), "note of second typed");
    EXPECT_TRUE(editor->IsModified());
    // At least one, not an exact number: how many notices six typed characters give is not part of
    // the promise.
    EXPECT_GE(notices.Count(), 1);

    // Showing another note is no change anyone must hear of.
    const int typed = notices.Count();
    Select(NodeLabelled(tree, "first"));
    EXPECT_EQ(notices.Count(), typed);
    // The notices stay the same, but the edited note has been left, and by then the document
    // itself must count as modified.
    EXPECT_TRUE(core->IsModified());
}

// A word at a time, as text editors take typing back: the blanks typed
// before a word go back with it, marks after a word with the word.
TEST_F(NoteEditorHistory, CtrlZTakesTheTypingBackAWordAtATime)
{
    // One entry in back stands for one Ctrl+Z. For ", then. Done" the first takes back " Done",
    // the second " then." with its full stop, and the third the comma, which leaves "note of
    // second".
    struct Case
    {
        const char* typed;
        std::vector<const char*> back; // after each Ctrl+Z
    };
    const Case cases[] = {
        {" typed", {"note of second"}},
        {" and more", {"note of second and", "note of second"}},
        {"  two  blanks", {"note of second  two", "note of second"}},
        {"\tand\ttabs", {"note of second\tand", "note of second"}},
        {", then. Done", {"note of second, then.", "note of second,", "note of second"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Loaded again for each case, so that neither stored text nor undo steps of the case
        // before can reach this one. The flag is cleared because the end of the case checks it.
        core->LoadDocument(ARVELO_TEST_DATA "/recovery-notes.xml");
        core->SetModified(false);
        Select(NodeLabelled(tree, "second"));
        TypeKeys(c.typed);
        // Makes sure the whole text arrived before anything is undone; a lost key would otherwise
        // look like a wrong undo step.
        ASSERT_EQ(editor->GetValue(), wxString("note of second") + c.typed);
        for (const char* back : c.back)
        {
            wxUIActionSimulator().Char('z', wxMOD_CONTROL);
            PumpEvents();
            EXPECT_EQ(editor->GetValue(), wxString(back));
        }
        // Undoing everything must bring back the unmodified state as well as the text. The check
        // after leaving the note depends on it, since an editor still marked as modified would
        // have something to store.
        EXPECT_FALSE(editor->IsModified());

        // Leaving the note now stores nothing and marks nothing.
        Select(NodeLabelled(tree, "first"));
        EXPECT_FALSE(core->IsModified());
    }
}

// Emits the context's "commit" signal by hand, so the test needs no input method set up on the
// machine. It covers the way from the signal into the note, not the composing of the text.
TEST_F(NoteEditorHistory, InputMethodTextGoesIntoTheNote)
{
    Select(NodeLabelled(tree, "second"));
    editor->SetFocus();
    editor->DocumentEnd();
    // What an input method commits, as GTK hands it over.
    g_signal_emit_by_name(editor->m_imContext, "commit", "\xe6\xbc\xa2\xe5\xad\x97");
    PumpEvents();
    // The six bytes are two characters of three bytes each in UTF-8. Taking them for single-byte
    // text would add six wrong characters instead of two.
    EXPECT_EQ(editor->GetValue(), wxString::FromUTF8("note of second\xe6\xbc\xa2\xe5\xad\x97"));
    EXPECT_TRUE(editor->IsModified());
}

using NoteEditorColours = FrameTest;

TEST_F(NoteEditorColours, FollowTheDesktopsLightAndDarkTheme)
{
    DesktopTheme restore;
    // Dark, light and dark again makes the editor follow a change in both directions, whichever
    // theme the desktop started with.
    for (bool dark : {true, false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        DesktopTheme::Switch(dark);
        // The expected colours are read after the switch from the same system settings, so the
        // test holds no colour values of a particular theme.
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        // If the desktop kept its old theme, the editor would match the unchanged colours and the
        // checks below would prove nothing, so the test stops here.
        ASSERT_EQ(IsDark(window), dark) << "the theme did not switch";
        // Plain text without a lexer is drawn in style 0, while wxSTC_STYLE_DEFAULT is the pattern
        // other styles are copied from when they are reset. Changing only the default would leave
        // the visible text in the old colours.
        for (int style : {wxSTC_STYLE_DEFAULT, 0})
        {
            EXPECT_EQ(editor->StyleGetBackground(style), window) << "style " << style;
            EXPECT_EQ(editor->StyleGetForeground(style), text) << "style " << style;
        }
        // The caret colour is a setting apart from the styles. Left at black it would vanish on a
        // dark background.
        EXPECT_EQ(editor->GetCaretForeground(), text);
    }
}

// Keys pressed in the editor, which shows a text of its own for each case.
class NoteEditorKeys : public FrameTest
{
protected:
    // Raising a window and giving it the focus take effect only once the window system has
    // answered, so both are waited for. Keys sent earlier could go to another window. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        FrameTest::SetUp();
        core->LoadDocument(ARVELO_TEST_DATA "/recovery-notes.xml");
        core->SetModified(false);
        Select(NodeLabelled(tree, "second"));
        frame->Raise();
        ASSERT_TRUE(WaitFor([this] { return frame->IsActive(); }));
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == editor; }));
    }

    void TearDown() override
    {
        // The component offers each selection as the X primary selection,
        // whose data the toolkit never frees on its own.
        wxTheClipboard->UsePrimarySelection(true);
        // Between the two UsePrimarySelection calls Clear acts on the primary selection and not on
        // the ordinary clipboard. The mode belongs to the one shared wxTheClipboard, so it is
        // switched back for whatever runs next.
        wxTheClipboard->Clear();
        wxTheClipboard->UsePrimarySelection(false);
        FrameTest::TearDown();
    }

    // Waits until the text has arrived instead of pumping events once, so the caller can go on to
    // undo it or look at marks. An ASSERT that fails in here leaves only this helper: the calling
    // test is marked as failed but runs on.
    void TypeKeys(const wxString& text)
    {
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == editor; }));
        editor->DocumentEnd();
        const wxString expected = editor->GetValue() + text;
        wxUIActionSimulator().Text(text.utf8_str());
        ASSERT_TRUE(WaitFor([&] { return editor->GetValue() == expected; }));
    }
};

TEST_F(NoteEditorKeys, KeepTheKeysOfAGtkTextViewAndNoOthers)
{
    struct Case
    {
        const char* keys;
        const char* text;
        int from; // the selection, from the caret's place
        int to;
        std::function<void(wxUIActionSimulator&)> press;
        const char* after;
    };
    // Builds the press step for cases of a single key. Code and modifiers are captured by value
    // because the returned function is called long after this one has ended.
    const auto key = [](int code, int modifiers = wxMOD_NONE) {
        return [code, modifiers](wxUIActionSimulator& keyboard) { keyboard.Char(code, modifiers); };
    };
    const int ctrl = wxMOD_CONTROL;
    const int ctrlShift = wxMOD_CONTROL | wxMOD_SHIFT;
    const Case cases[] = {
        // The component's own, gone.
        {"Ctrl+U lower-cases nothing", "ABC def", 0, 3, key('U', ctrl), "ABC def"},
        {"Ctrl+Shift+U upper-cases nothing", "abc def", 0, 3,
         [](wxUIActionSimulator& keyboard) {
             keyboard.Char('U', wxMOD_CONTROL | wxMOD_SHIFT);
             // Out of the input method's Unicode entry, if it began one.
             keyboard.Char(WXK_ESCAPE);
         },
         "abc def"},
        {"Ctrl+L cuts no line", "one\ntwo", 0, 0, key('L', ctrl), "one\ntwo"},
        {"Ctrl+Shift+L deletes no line", "one\ntwo", 0, 0, key('L', ctrlShift), "one\ntwo"},
        {"Ctrl+T swaps no lines", "one\ntwo", 5, 5, key('T', ctrl), "one\ntwo"},
        {"Ctrl+Shift+T copies no line", "one\ntwo", 5, 5,
         [](wxUIActionSimulator& keyboard) {
             // A copied line would show only in the clipboard, so the case pastes at the end of
             // the text. "clip" there means the clipboard was left alone; had the key copied the
             // line, "two" would appear instead.
             keyboard.Char('T', wxMOD_CONTROL | wxMOD_SHIFT);
             keyboard.Char(WXK_END);
             keyboard.Char(WXK_RETURN);
             keyboard.Char('V', wxMOD_CONTROL);
         },
         "one\ntwo\nclip"},
        {"Ctrl+D duplicates no selection", "one", 0, 3, key('D', ctrl), "one"},
        // A text view's, kept.
        {"Ctrl+Backspace deletes the word before", "one two", 7, 7, key(WXK_BACK, ctrl), "one "},
        {"Ctrl+Delete deletes to the word's end", "one two", 3, 3, key(WXK_DELETE, ctrl), "one"},
        {"Ctrl+Shift+Delete deletes to the line's end", "one two\nthree", 4, 4,
         key(WXK_DELETE, ctrlShift), "one \nthree"},
        {"Shift+Delete cuts", "one two", 0, 4,
         [](wxUIActionSimulator& keyboard) {
             // Pasting after the cut tells it from a plain delete: "one " leaves "two", the caret
             // goes to the end, and Shift+Insert puts the cut text there, giving "twoone ".
             keyboard.Char(WXK_DELETE, wxMOD_SHIFT);
             keyboard.Char(WXK_END);
             keyboard.Char(WXK_INSERT, wxMOD_SHIFT);
         },
         "twoone "},
        {"Ctrl+Left and Ctrl+Right go by words", "one two three", 13, 13,
         [](wxUIActionSimulator& keyboard) {
             // From the end at 13 the caret goes to 8, then to 4, then forward to 7. The X shows
             // that Ctrl+Right stops at the end of "two"; stopping at the start of the next word
             // would give "one two Xthree".
             keyboard.Char(WXK_LEFT, wxMOD_CONTROL);
             keyboard.Char(WXK_LEFT, wxMOD_CONTROL);
             keyboard.Char(WXK_RIGHT, wxMOD_CONTROL);
             keyboard.Text("X");
         },
         "one twoX three"},
        {"Ctrl+A selects all", "one two", 0, 0,
         [](wxUIActionSimulator& keyboard) {
             keyboard.Char('A', wxMOD_CONTROL);
             keyboard.Text("X");
         },
         "X"},
        {"Tab is typed", "one", 3, 3, key(WXK_TAB), "one\t"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        {
            // The locker keeps the clipboard open only for this block, and it must be closed again
            // before keys cut, copy or paste. The text is put back for each case because some
            // cases change the clipboard. The clipboard takes ownership of the data object.
            wxClipboardLocker open;
            ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject("clip")));
        }
        editor->ChangeValue(wxString::FromUTF8(c.text));
        // Equal ends only place the caret. Cases that select a range do so to give the key
        // something to change, such as "ABC", which a case change would turn into "abc".
        editor->SetSelection(c.from, c.to);
        wxUIActionSimulator keyboard;
        c.press(keyboard);
        // A mark typed at the end shows when every key before it has acted.
        keyboard.Char(WXK_END, wxMOD_CONTROL);
        // Ctrl+End has dropped any selection by now, so the q is added and replaces nothing: "ABC
        // def" must become "ABC defq".
        keyboard.Text("q");
        const wxString after = wxString::FromUTF8(c.after) + "q";
        // The result is not used, because the comparison that follows fails after a timeout too
        // and then prints the text the editor really holds.
        WaitFor([&] { return editor->GetValue() == after; });
        EXPECT_EQ(editor->GetValue(), after);
    }
}

namespace
{
// A plain function, as GLib calls it through a C pointer; the flag travels as the user data. That
// flag is a local of the test, so the handler has to be disconnected while it still exists.
void NotePreedit(GtkIMContext*, gpointer seen)
{
    *static_cast<bool*>(seen) = true;
}
} // namespace

// Ctrl+Shift+U is GTK's Unicode entry: the key reaches the input method,
// which starts its entry, instead of the component's case change; the code
// typed after it and Space give the character.
TEST_F(NoteEditorKeys, CtrlShiftUThenE9SpaceTypesEAcute)
{
    bool preedit = false;
    const gulong handler =
        g_signal_connect(editor->m_imContext, "preedit-start", G_CALLBACK(NotePreedit), &preedit);
    editor->ChangeValue("abc");
    // With the whole text selected a case change would show as "ABC", and the character entered at
    // the end replaces the selection, so that it stands alone.
    editor->SetSelection(0, 3);
    wxUIActionSimulator keyboard;
    keyboard.Char('U', wxMOD_CONTROL | wxMOD_SHIFT);
    // The code may be typed only once the entry has begun; earlier, "e9 " would land in the note
    // as ordinary text.
    EXPECT_TRUE(WaitFor([&] { return preedit; }));
    g_signal_handler_disconnect(editor->m_imContext, handler);
    // The keys let go, then the code and Space, as a user types them.
    keyboard.Text("e9 ");
    // The code e9 stands for U+00E9, which is C3 A9 in UTF-8. Equality with that one character
    // also shows that "abc" and the typed digits are gone.
    EXPECT_TRUE(WaitFor([this] { return editor->GetValue() == wxString::FromUTF8("\xc3\xa9"); }))
        << editor->GetValue();
}

// The editor's own context menu: its items act through the document's one
// history and the clipboard, and those that cannot act are disabled.
TEST_F(NoteEditorKeys, TheContextMenuActsThroughTheHistory)
{
    // A case brings the editor into a state with make, lists the items that must then be enabled,
    // and sends one command. Items not listed must be disabled, so a new menu item needs a place
    // in ids and in the cases where it can act.
    struct Case
    {
        const char* state;
        std::function<void()> make;
        std::vector<int> enabled;
        int command;
        const char* after;
        bool canUndo;
    };
    // Hands the command straight to the editor's event handlers, as choosing the item would,
    // without opening a popup that would wait for the mouse.
    const auto send = [this](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(editor);
        editor->ProcessWindowEvent(event);
    };
    const Case cases[] = {
        {"as shown", [] {}, {wxID_PASTE, wxID_SELECTALL}, wxID_SELECTALL, "note of second", false},
        {"typed",
         [this] { TypeKeys(" typed"); },
         {wxID_UNDO, wxID_PASTE, wxID_SELECTALL},
         wxID_UNDO,
         "note of second",
         false},
        {"typed and taken back",
         [&] {
             // The step is undone through the menu command too, which leaves one step to redo and
             // none to undo, hence Redo enabled and Undo not.
             TypeKeys(" typed");
             send(wxID_UNDO);
         },
         {wxID_REDO, wxID_PASTE, wxID_SELECTALL},
         wxID_REDO,
         "note of second typed",
         true},
        {"a word selected",
         [this] { editor->SetSelection(0, 4); },
         {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_DELETE, wxID_SELECTALL},
         wxID_DELETE,
         " of second",
         true},
        {"a word cut",
         [this] { editor->SetSelection(0, 5); },
         {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_DELETE, wxID_SELECTALL},
         wxID_CUT,
         "of second",
         true},
        {"an empty note",
         [this] { Select(NodeLabelled(tree, "empty")); },
         {wxID_PASTE},
         wxID_PASTE,
         "clip",
         true},
    };
    const int ids[] = {wxID_UNDO,  wxID_REDO,   wxID_CUT,      wxID_COPY,
                       wxID_PASTE, wxID_DELETE, wxID_SELECTALL};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        core->LoadDocument(ARVELO_TEST_DATA "/recovery-notes.xml");
        core->SetModified(false);
        Select(NodeLabelled(tree, "second"));
        {
            wxClipboardLocker open;
            ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject("clip")));
        }
        // Runs after the clipboard has been filled and the note shown, since the enabled items
        // depend on both, and before the menu is built, because the menu is checked as it stands
        // from then on.
        c.make();
        const std::unique_ptr<wxMenu> menu = editor->NewContextMenu();
        for (int id : ids)
        {
            const bool expected =
                std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(menu->IsEnabled(id), expected) << menu->GetLabel(id);
        }
        // Every item shows the key that does the same in the editor.
        const std::pair<int, const char*> keys[] = {
            {wxID_UNDO, "Ctrl+Z"},     {wxID_REDO, "Ctrl+Shift+Z"}, {wxID_CUT, "Ctrl+X"},
            {wxID_COPY, "Ctrl+C"},     {wxID_PASTE, "Ctrl+V"},      {wxID_DELETE, "Delete"},
            {wxID_SELECTALL, "Ctrl+A"}};
        for (const auto& [id, key] : keys)
        {
            // GetAccel returns a new object that the caller must delete, or null for a label
            // without a key. Null is compared as an empty string, so a missing key fails the check
            // instead of crashing the test.
            const std::unique_ptr<wxAcceleratorEntry> shown(menu->FindItem(id)->GetAccel());
            EXPECT_EQ(shown ? shown->ToRawString() : wxString(), wxString(key))
                << menu->GetLabel(id);
        }
        send(c.command);
        EXPECT_EQ(editor->GetValue(), wxString(c.after));
        // Asked of the document's history and not of the editor. Undoing " typed" leaves no step,
        // so false; redoing it brings the step back, so true; selecting everything adds none.
        EXPECT_EQ(core->GetHistory().CanUndo(), c.canUndo);
        // Selecting leaves the text as it was, so the comparison above would pass even if the
        // command did nothing. The selection itself has to be looked at.
        if (c.command == wxID_SELECTALL)
        {
            EXPECT_EQ(editor->GetSelectionStart(), 0);
            EXPECT_EQ(editor->GetSelectionEnd(), editor->GetLength());
        }
    }
}

namespace
{
// The note with "^" under each character marked as a link, " " elsewhere;
// a character marked in one colour but not underlined, or the other way
// round, shows as "?".
std::string LinkMarks(ArveloTextCtrl* editor)
{
    std::string marks;
    // Positions in the component count bytes, so a character outside ASCII would give several
    // marks. The notes used with this function are plain ASCII, which keeps marks and characters
    // in step.
    for (int pos = 0; pos < editor->GetLength(); ++pos)
    {
        const bool coloured = editor->IndicatorValueAt(ArveloTextCtrl::LinkIndicator, pos) != 0;
        const bool underlined =
            editor->IndicatorValueAt(ArveloTextCtrl::LinkUnderlineIndicator, pos) != 0;
        // Disagreement is tested first, so "^" always means both indicators are set and a blank
        // means neither is.
        marks += coloured != underlined ? '?' : coloured ? '^' : ' ';
    }
    return marks;
}
} // namespace

using NoteEditorLinks = NoteEditorKeys;

TEST_F(NoteEditorLinks, AddressesShowAsLinksAsTheNoteIsShownAndTyped)
{
    struct Case
    {
        const char* shown;
        const char* marks;
        const char* typed; // at the end, then
        const char* marksAfter;
    };
    const Case cases[] = {
        {"see http://a.example now", "    ^^^^^^^^^^^^^^^^    ", "", nullptr},
        {"(www.b.example).", " ^^^^^^^^^^^^^  ", "", nullptr},
        {"no link here", "            ", " ftp://c.example", "             ^^^^^^^^^^^^^^^"},
        {"cut http://d.example", "    ^^^^^^^^^^^^^^^^", "x y", "    ^^^^^^^^^^^^^^^^^  "},
        {"split www.e.example", "      ^^^^^^^^^^^^^", ". Done", "      ^^^^^^^^^^^^^      "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        editor->ChangeValue(c.shown);
        // Checked without running any events: the marks must be there when ChangeValue returns.
        // After typing they are waited for.
        EXPECT_EQ(LinkMarks(editor), c.marks);
        if (!c.marksAfter)
            continue;
        TypeKeys(c.typed);
        EXPECT_TRUE(WaitFor([&] { return LinkMarks(editor) == c.marksAfter; }))
            << LinkMarks(editor);
    }
}

// In a note of megabytes only the text on screen is looked through; an
// address further down is marked once it scrolls into view.
TEST_F(NoteEditorLinks, AnAddressFarDownIsMarkedWhenItComesIntoView)
{
    std::string note = "http://top.example\n";
    while (note.size() < 5 * 1024 * 1024)
        note += "a line of plain words, nothing to mark in it at all\n";
    // Taken before the last address is added, so it is the position of its first character. The
    // note is ASCII, so its size in bytes is also a position in the editor.
    const int bottom = static_cast<int>(note.size());
    note += "http://bottom.example";
    editor->ChangeValue(wxString::FromUTF8(note));
    // The address at the top must be marked already; otherwise the missing mark at the bottom
    // could simply mean that nothing had been marked yet.
    EXPECT_NE(editor->IndicatorValueAt(ArveloTextCtrl::LinkIndicator, 0), 0);
    EXPECT_EQ(editor->IndicatorValueAt(ArveloTextCtrl::LinkIndicator, bottom), 0);

    editor->DocumentEnd();
    EXPECT_TRUE(WaitFor(
        [&] { return editor->IndicatorValueAt(ArveloTextCtrl::LinkIndicator, bottom) != 0; }));
    EXPECT_NE(editor->IndicatorValueAt(ArveloTextCtrl::LinkUnderlineIndicator, bottom), 0);
}

TEST_F(NoteEditorLinks, TakeTheThemesLinkColour)
{
    DesktopTheme restore;
    // Collects the link colour of both themes for the last check. If they were equal, an editor
    // that never changed its colour would pass the loop.
    std::vector<wxColour> links;
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        DesktopTheme::Switch(dark);
        ASSERT_EQ(IsDark(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)), dark);
        const wxColour link = wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT);
        links.push_back(link);
        EXPECT_EQ(editor->IndicatorGetForeground(ArveloTextCtrl::LinkIndicator), link);
        EXPECT_EQ(editor->IndicatorGetForeground(ArveloTextCtrl::LinkUnderlineIndicator), link);
    }
    EXPECT_NE(links[0], links[1]) << "the themes' link colours are alike: nothing was shown";
}

// Marking changes nothing once the marks are right: a change of marks is a
// change the component redraws and tells of, which must not come back round.
TEST_F(NoteEditorLinks, MarksSettleWithoutRedrawingForEver)
{
    int changes = 0;
    // The modification type is a set of bits, so the indicator flag is tested with a mask. Skip
    // lets the editor's own handling of the event go on.
    const auto count = [&](wxStyledTextEvent& event) {
        event.Skip();
        if (event.GetModificationType() & wxSTC_MOD_CHANGEINDICATOR)
            ++changes;
    };
    editor->Bind(wxEVT_STC_MODIFIED, count);
    editor->ChangeValue("see http://a.example and www.b.example");
    // Gives the marks time to settle before the count is noted. Refresh only asks for a redraw,
    // Update carries it out at once, and PumpEvents runs whatever the redraw has queued; a loop of
    // marking and redrawing would show as a growing count.
    for (int paint = 0; paint < 3; ++paint)
    {
        editor->Refresh();
        editor->Update();
        PumpEvents();
    }
    const int settled = changes;
    for (int paint = 0; paint < 5; ++paint)
    {
        editor->Refresh();
        editor->Update();
        PumpEvents();
    }
    // A new size marks the text on screen again, and finds it marked already.
    const wxSize size = editor->GetSize();
    editor->SetSize(size.x - 7, size.y - 5);
    PumpEvents();
    editor->SetSize(size);
    PumpEvents();
    // Unbind knows a function object by its address, so it needs this same count variable. It has
    // to happen before the test ends, as the handler refers to local variables.
    editor->Unbind(wxEVT_STC_MODIFIED, count);
    EXPECT_EQ(changes, settled);
    // An unchanged count would also come from an editor that marks nothing, so the marks
    // themselves are checked last.
    EXPECT_EQ(LinkMarks(editor), "    ^^^^^^^^^^^^^^^^     ^^^^^^^^^^^^^");
}
