// Everyday paths through the real window that must never drop the user's work.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/printdlg.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/file_outline.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "support/without_override.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The tests compare this text with the whole message the dialog showed, so a new wording in the
// window has to be made here as well.
const char DiscardQuestion[] =
    "Document modified.\nAre you sure you want to continue without saving?";

wxString DataPath(const char* name)
{
    return wxString(ARVELO_TEST_DATA) + "/" + name;
}

// Lists the plain file names in one folder, each followed by a semicolon, so a single file gives
// "notes.xml;" and an empty folder gives "". Hidden files are included, which makes a leftover
// whose name starts with a dot show up. Without wxDIR_DIRS the search stays out of subfolders, and
// sorting makes the result independent of directory order.
wxString FileNames(const wxString& folder)
{
    wxArrayString names;
    wxDir::GetAllFiles(folder, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    names.Sort();
    wxString text;
    for (const wxString& name : names)
        text += wxFileName(name).GetFullName() + ";";
    return text;
}
} // namespace

// Fixture for tests that start from work not yet stored. Most follow one pattern:
// MakeUnsavedChanges builds the tree and types a note, Snapshot records what the window holds,
// some command runs, and a second Snapshot must be equal to the first.
class UnsavedWork : public FrameTest
{
protected:
    wxTreeItemId Root() const { return tree->GetRootItem(); }

    // The cookie only serves to go on to further children, so it is dropped here. With no child
    // under the root the returned id is not valid.
    wxTreeItemId FirstNode() const
    {
        wxTreeItemIdValue cookie;
        return tree->GetFirstChild(Root(), cookie);
    }

    /// "Plans" with "Garden" below it; the note of "Garden" typed and not yet stored.
    void MakeUnsavedChanges()
    {
        wxTreeItemId plans = tree->AddNode(Root(), "Plans", false);
        m_garden = tree->AddNode(plans, "Garden", false);
        tree->Expand(plans);
        // Typing goes into the note of the selected node, so the selection has to come before
        // Type.
        Select(m_garden);
        Type("Plant the roses");
        // Proves that the text is still pending in the editor, the state the tests depend on. A
        // failing ASSERT leaves only this helper; the calling test would carry on.
        ASSERT_TRUE(editor->IsModified());
    }

    /// What a user could lose: the tree, the note being typed, the selection, the state.
    wxString Snapshot() const
    {
        // With nothing selected the id is invalid and must not be passed to GetItemText, hence the
        // "-" below. Notes are left out of the outline, so the only note text compared is the one
        // in the editor.
        const wxTreeItemId selected = tree->GetSelection();
        return wxString::FromUTF8(Outline(*tree, Root(), Notes::LeftOut)) +
               " | editor: " + editor->GetValue() + (editor->IsModified() ? " (edited)" : "") +
               " | selected: " + (selected.IsOk() ? tree->GetItemText(selected) : "-") +
               " | modified: " + (core->IsModified() ? "yes" : "no") +
               " | file: " + frame->GetFileName() +
               wxString::Format(" type %d", frame->GetFileType()) + " | status: " + StatusText();
    }

    // Saves under a new name in the scratch folder and returns the full path. The document then
    // counts as stored, so a test that needs unsaved work must type again afterwards. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    wxString Saved(const wxString& name)
    {
        const wxString path = ScratchPath(name);
        wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(path, 0));
        EXPECT_EQ(frame->GetFileName(), path);
        return path;
    }

    wxTreeItemId m_garden;
};

TEST_F(UnsavedWork, MenusShowOnlyTheirOwnKeysAndTheFileKeysAskFirst)
{
    for (size_t m = 0; m < menu->GetMenuCount(); ++m)
    {
        for (wxMenuItem* item : menu->GetMenu(m)->GetMenuItems())
        {
            if (item->IsSeparator())
                continue;
            SCOPED_TRACE(item->GetItemLabelText());
            // Renaming only starts an edit, which Escape undoes, a move or a
            // search loses nothing, undo and redo take each other back, and a
            // cut branch waits on the clipboard, the list of keys only shows
            // itself: these may have a key. So do
            // the File menu's everyday commands, which ask before they drop
            // anything; Print setup and Preview keep none, not even GTK's.
            const std::map<int, wxString> keys = {
                {wxID_NEW, "Ctrl+N"},
                {wxID_OPEN, "Ctrl+O"},
                {wxID_SAVE, "Ctrl+S"},
                {wxID_SAVEAS, "Ctrl+Shift+S"},
                {wxID_PRINT, "Ctrl+P"},
                {wxID_EXIT, "Ctrl+Q"},
                {ArveloMainFrame::ID_RENAME_NODE, "F2"},
                {ArveloMainFrame::ID_FIND_ALL, "Ctrl+Shift+F"},
                {ArveloMainFrame::ID_GO_TO_NODE, "Ctrl+J"},
                {ArveloMainFrame::ID_MOVE_UP, "Alt+Shift+Up"},
                {ArveloMainFrame::ID_MOVE_DOWN, "Alt+Shift+Down"},
                {ArveloMainFrame::ID_MOVE_LEFT, "Alt+Shift+Left"},
                {ArveloMainFrame::ID_MOVE_RIGHT, "Alt+Shift+Right"},
                {ArveloMainFrame::ID_UNDO, "Ctrl+Z"},
                {ArveloMainFrame::ID_REDO, "Ctrl+Shift+Z"},
                {ArveloMainFrame::ID_FIND, "Ctrl+F"},
                {ArveloMainFrame::ID_FIND_NEXT, "F3"},
                {ArveloMainFrame::ID_FIND_PREVIOUS, "Shift+F3"},
                {ArveloMainFrame::ID_REPLACE, "Ctrl+H"},
                {ArveloMainFrame::ID_CUT_NODE, "Ctrl+X"},
                {ArveloMainFrame::ID_COPY_NODE, "Ctrl+C"},
                {ArveloMainFrame::ID_PASTE_NODE, "Ctrl+V"},
                {ArveloMainFrame::ID_DUPLICATE_NODE, "Ctrl+D"},
                {ArveloMainFrame::ID_KEYBOARD_SHORTCUTS, "Ctrl+?"},
                {ArveloMainFrame::ID_ZOOM_IN, "Ctrl++"},
                {ArveloMainFrame::ID_ZOOM_OUT, "Ctrl+-"},
                {ArveloMainFrame::ID_ZOOM_NORMAL, "Ctrl+0"}};
            // Zoom's keys without Shift and on the keypad, which no label shows.
            const std::map<int, unsigned> hiddenKeys = {{ArveloMainFrame::ID_ZOOM_IN, 2u},
                                                        {ArveloMainFrame::ID_ZOOM_OUT, 1u}};
            const auto key = keys.find(item->GetId());
            const bool hasKey = key != keys.end();
            EXPECT_EQ(item->GetItemLabel().AfterFirst('\t'), hasKey ? key->second : wxString());
            GList* shortcuts = gtk_widget_list_accel_closures(item->GetMenuItem());
            const auto hidden = hiddenKeys.find(item->GetId());
            EXPECT_EQ(g_list_length(shortcuts),
                      (hasKey ? 1u : 0u) + (hidden != hiddenKeys.end() ? hidden->second : 0u));
            g_list_free(shortcuts);
            if (hasKey)
                continue;
            // Nor does its label show one, not even as a placeholder.
            GClosure* shown = nullptr;
            g_object_get(gtk_bin_get_child(GTK_BIN(item->GetMenuItem())), "accel-closure", &shown,
                         nullptr);
            EXPECT_EQ(shown, nullptr);
            if (shown)
                g_closure_unref(shown);
        }
    }

    // Through the display as a user's key press, wherever the focus is: New,
    // Open and Exit ask as their items do, and a No keeps everything; Save
    // of a document without a file asks for one, and a Cancel keeps it all.
    MakeUnsavedChanges();
    const wxString before = Snapshot();
    for (wxWindow* focus : {static_cast<wxWindow*>(tree), static_cast<wxWindow*>(editor)})
    {
        focus->SetFocus();
        for (char key : {'n', 'o', 'q'})
        {
            SCOPED_TRACE(wxString::Format("Ctrl+%c", key));
            ShownMessage shown;
            wxUIActionSimulator keyboard;
            wxTEST_DIALOG((keyboard.Char(key, wxMOD_CONTROL), PumpEvents()),
                          ExpectMessage(wxID_NO, &shown));
            EXPECT_EQ(shown.message, DiscardQuestion);
            EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
            EXPECT_EQ(Snapshot(), before);
        }
        for (int modifiers : {int(wxMOD_CONTROL), wxMOD_CONTROL | wxMOD_SHIFT})
        {
            SCOPED_TRACE(modifiers);
            wxString message;
            wxUIActionSimulator keyboard;
            wxTEST_DIALOG((keyboard.Char('s', modifiers), PumpEvents()),
                          ExpectFile(ScratchPath("never.xml"), 0, wxID_CANCEL, &message));
            EXPECT_EQ(message, "Save document");
            EXPECT_EQ(Snapshot(), before);
        }
        // Print's key reaches the print dialog from the editor as well.
        wxUIActionSimulator keyboard;
        ShownMessage cancelled;
        wxTEST_DIALOG((keyboard.Char('p', wxMOD_CONTROL), PumpEvents()),
                      ExpectDialog<wxPrintDialogBase>(wxID_CANCEL),
                      ExpectMessage(wxID_OK, &cancelled));
        EXPECT_EQ(cancelled.message, "Print canceled");
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(UnsavedWork, OnlyAnExplicitYesDropsChanges)
{
    const wxString other = ScratchPath("other.xml");
    WriteFileBytes(other, "<ARVr><Other/></ARVr>");
    struct Path
    {
        const char* what;
        std::function<void()> run;
    };
    const Path paths[] = {
        {"New", [this] { Command(wxID_NEW); }},
        {"Open", [this] { Command(wxID_OPEN); }},
        {"Open recent", [this] { Command(ArveloMainFrame::ID_HISTORY_FIRST); }},
        {"Exit", [this] { Command(wxID_EXIT); }},
        {"close box", [this] { frame->Close(false); }},
    };
    // No, and what Escape and the question's own close box answer.
    const int answers[] = {wxID_NO, wxID_CANCEL};

    MakeUnsavedChanges();
    // The recent list needs an entry, or ID_HISTORY_FIRST would have no file to open.
    menu->AddHistoryFile(other);
    menu->UpdateHistoryMenu();
    const wxString before = Snapshot();
    // Five paths with two answers make ten rounds on the same document. No round may change it, so
    // each starts from the state that "before" describes.
    for (const Path& path : paths)
    {
        for (int answer : answers)
        {
            SCOPED_TRACE(wxString::Format("%s answered %d", path.what, answer));
            ShownMessage shown;
            // Only the question is expected. If a path went on to a file dialog after the refusal,
            // that dialog would be unexpected and fail the test.
            wxTEST_DIALOG(path.run(), ExpectMessage(answer, &shown));
            EXPECT_EQ(shown.count, 1);
            EXPECT_EQ(shown.message, DiscardQuestion);
            // Closing a frame destroys it later, from the pending list, so the pointer alone would
            // not tell that the window is on its way out.
            EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
            EXPECT_EQ(Snapshot(), before);
        }
    }

    // Yes is the one answer that lets New go on.
    wxTEST_DIALOG(Command(wxID_NEW), ExpectMessage(wxID_YES));
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_FALSE(core->IsModified());
}

TEST_F(UnsavedWork, TheEditorTakesTextOnlyWhenANodeIsSelected)
{
    // First start: no node, so no note to type into.
    EXPECT_FALSE(editor->IsEnabled());

    MakeUnsavedChanges();
    EXPECT_TRUE(editor->IsEnabled());
    const wxString path = Saved("typed.xml");
    const std::string saved = ReadFileBytes(path);
    ASSERT_NE(saved.find("Plant the roses"), std::string::npos);

    // After Open the first node is selected: its note takes the typing.
    Command(ArveloMainFrame::ID_HISTORY_FIRST);
    ASSERT_EQ(frame->GetFileName(), path);
    EXPECT_EQ(tree->GetSelection(), FirstNode());
    EXPECT_TRUE(editor->IsEnabled());

    // Deleting the selected node leaves no node to type into either.
    wxTreeItemId plans = FirstNode();
    Select(plans);
    EXPECT_TRUE(editor->IsEnabled());
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_DELETE_NODE), ExpectMessage(wxID_YES));
    EXPECT_FALSE(editor->IsEnabled());
    PumpEvents();
    EXPECT_EQ(editor->IsEnabled(), tree->IsNode(tree->GetSelection()));
}

TEST_F(UnsavedWork, RenamingInPlaceAndReorderingAreChangesToSave)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        bool changes;
    };
    // Returns the action instead of running it, since each case needs a new document first. The
    // inner lambda copies the label, because the reference is gone by the time the action runs.
    auto rename = [this](const wxString& label, bool cancel) {
        return [this, label, cancel] {
            const wxTreeItemId first = FirstNode();
            tree->EditLabel(first);
            ASSERT_NE(tree->GetEditControl(), nullptr);
            tree->GetEditControl()->SetValue(label);
            // Starts listening before the edit is ended, so that the event cannot be missed.
            AwaitedEvent<wxTreeEvent> ended(tree, wxEVT_TREE_END_LABEL_EDIT);
            tree->EndEditLabel(first, cancel);
            ended.Wait("the end of the label edit");
        };
    };
    auto sort = [this] {
        Select(Root());
        Command(ArveloMainFrame::ID_SORT_CHILDREN);
    };
    // Each case starts with "b" before "a". Renaming the first node to "b" is therefore no change,
    // while sorting gives "a", "b" and is one.
    const Case cases[] = {
        {"renamed", rename("Renamed", false), true},
        {"renamed to nothing", rename("", false), false},
        {"rename cancelled", rename("Renamed", true), false},
        {"same name again", rename("b", false), false},
        {"sorted into a new order", sort, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        core->NewDocument();
        tree->AddNode(Root(), "b", false);
        tree->AddNode(Root(), "a", false);
        // Adding the nodes must not count as a change itself, or the expectation after the action
        // would say nothing about the action.
        ASSERT_FALSE(tree->m_modified);
        c.act();
        EXPECT_EQ(core->IsModified(), c.changes);
        // Exit is tried only when there is a change to ask about; without one it would close the
        // window the next case needs.
        if (c.changes)
            wxTEST_DIALOG(Command(wxID_EXIT), ExpectMessage(wxID_NO));
        EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    }

    // Sorting what is already in order changes nothing.
    core->NewDocument();
    tree->AddNode(Root(), "a", false);
    tree->AddNode(Root(), "b", false);
    Command(ArveloMainFrame::ID_SORT_CHILDREN);
    EXPECT_FALSE(core->IsModified());
}

TEST_F(UnsavedWork, AFailedOpenLeavesTheDocumentAsItWas)
{
    const wxString folder = ScratchPath("a-folder.xml");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString binary = ScratchPath("binary.xml");
    // The name has the right extension but the content is an image, so the failure has to come
    // from reading the file.
    WriteFileBytes(binary, ReadFileBytes(DataPath("binary.png")));
    const wxString files[] = {binary, DataPath("declaration-only.xml"), DataPath("empty.xml"),
                              ScratchPath("missing.xml"), folder};

    MakeUnsavedChanges();
    // Saving first gives the document a name and a type, which a failed open could also overwrite;
    // typing afterwards makes it unsaved again.
    const wxString path = Saved("mine.xml");
    Select(FirstNode());
    Type("still typing");
    const wxString before = Snapshot();

    // As the Open dialog hands over a file with the right extension...
    ShownMessage failure;
    // The dialogs are answered in this order: yes to discarding, the file, then the warning.
    // Reading fails after the user has agreed to lose the changes, and even then they must still
    // be there.
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_YES), ExpectFile(binary, 0),
                  ExpectMessage(wxID_OK, &failure));
    EXPECT_EQ(failure.caption, "Warning");
    EXPECT_EQ(Snapshot(), before);

    // ...and as the recent list offers whatever a name has come to stand for.
    for (const wxString& file : files)
    {
        SCOPED_TRACE(file);
        menu->AddHistoryFile(file);
        menu->UpdateHistoryMenu();
        // Runs the entry at the end of the list: with three entries that is ID_HISTORY_FIRST + 2.
        const int id =
            ArveloMainFrame::ID_HISTORY_FIRST + static_cast<int>(menu->GetHistory().GetCount()) - 1;
        // Cleared so that the caption from the previous file cannot satisfy the check.
        failure = ShownMessage();
        wxTEST_DIALOG(Command(id), ExpectMessage(wxID_YES), ExpectMessage(wxID_OK, &failure));
        EXPECT_EQ(failure.caption, "Warning");
        EXPECT_EQ(Snapshot(), before);
    }

    // Still a whole document: a node can be added and everything saved.
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_INSERT_NODE), ExpectTextEntry(wxID_OK));
    Command(wxID_SAVE);
    EXPECT_EQ(StatusText(), "<Save> " + path);
    // The new node lands beside "Garden" because "Plans" was still selected after all the failed
    // opens.
    EXPECT_EQ(FileOutline(path), "ARVr:Plans {Garden, New node}");
    EXPECT_NE(ReadFileBytes(path).find("still typing"), std::string::npos);
}

TEST_F(UnsavedWork, ADamagedFileIsReportedAndNotOverwrittenBySave)
{
    const wxString damaged = ScratchPath("damaged.xml");
    const std::string original = ReadFileBytes(DataPath("truncated.xml"));
    WriteFileBytes(damaged, original);

    ShownMessage warning;
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(damaged, 0), ExpectMessage(wxID_OK, &warning));
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_TRUE(warning.message.StartsWith("Only part of this file could be read:\n" + damaged))
        << warning.message;
    EXPECT_TRUE(warning.message.Contains("line")) << warning.message;
    // The part that could be read is shown, although the file as a whole is damaged.
    EXPECT_EQ(Outline(*tree, Root(), Notes::LeftOut), "Shopping {for Sunday}");
    EXPECT_EQ(StatusText(), "<Load> " + damaged);

    // Save asks for a name; cancelled, the original keeps every byte.
    tree->m_modified = true;
    wxString asked;
    // Save would normally write to the current name without asking. A file dialog here shows that
    // it does not do so after a partial load.
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectFile("", 0, wxID_CANCEL, &asked));
    EXPECT_EQ(asked, "Save document");
    EXPECT_EQ(ReadFileBytes(damaged), original);

    // A well-formed file from elsewhere that holds only notes is no damaged
    // one: it opens without a word.
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectMessage(wxID_YES),
                  ExpectFile(DataPath("indented.xml"), 0));
    EXPECT_EQ(frame->GetFileName(), DataPath("indented.xml"));
}

TEST_F(UnsavedWork, CharactersAFileCannotHoldAreReportedAndGoneFromTheNoteToo)
{
    MakeUnsavedChanges();
    // Holds two characters that XML 1.0 forbids, a form feed and an escape; the bell in the label
    // below is the third, hence "3 characters". The space after \x1b also ends the escape
    // sequence, which would otherwise take in the "e".
    editor->ChangeValue("page one\fpage two\x1b end");
    // ChangeValue leaves the control marked as unmodified, so the edit has to be flagged by hand.
    editor->MarkDirty();
    tree->SetItemText(FirstNode(), "Pla\ans");

    ShownMessage warning;
    const wxString path = ScratchPath("control.xml");
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(path, 0), ExpectMessage(wxID_OK, &warning));
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_TRUE(warning.message.StartsWith("3 characters")) << warning.message;
    EXPECT_TRUE(warning.message.Contains("\"Garden\"")) << warning.message;
    EXPECT_EQ(StatusText(), "<Save> " + path);

    // What the window shows after the save is what the file holds.
    EXPECT_EQ(editor->GetValue(), "page onepage two end");
    EXPECT_EQ(tree->GetItemText(FirstNode()), "Plans");
    EXPECT_FALSE(editor->IsModified());
    EXPECT_FALSE(core->IsModified());
    EXPECT_NE(ReadFileBytes(path).find("page onepage two end"), std::string::npos);

    // Saved again, nothing more is left out and nothing is said.
    tree->m_modified = true;
    Command(wxID_SAVE);
    EXPECT_FALSE(core->IsModified());
}

// Sets up a file that may be written inside a folder that accepts no new names, so a save cannot
// put a temporary file beside it and rename that. Root ignores such modes, so the tests save while
// a WithoutFileOverride is alive.
class UnsavedWorkWithoutOverride : public UnsavedWork
{
protected:
    void SetUp() override
    {
        UnsavedWork::SetUp();
        folder = ScratchPath("locked");
        ASSERT_TRUE(wxFileName::Mkdir(folder));
        MakeUnsavedChanges();
        path = Saved("locked/notes.xml");
        original = ReadFileBytes(path);
        ASSERT_EQ(chmod(path.fn_str(), 0666), 0);
        // Locked last, because the folder has to accept the first save.
        ASSERT_EQ(chmod(folder.fn_str(), 0555), 0);
        Select(FirstNode());
        Type("a longer note that makes the file grow past its old size");
    }
    void TearDown() override
    {
        // Files cannot be removed from a folder without write permission, so the mode is restored
        // before the cleanup.
        chmod(folder.fn_str(), 0755);
        UnsavedWork::TearDown();
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }

    wxString CacheFolder() const { return wxString(getenv("XDG_CACHE_HOME")) + "/Arvelo"; }

    wxString folder;
    wxString path;
    std::string original;
};

TEST_F(UnsavedWorkWithoutOverride, AWritableFileInALockedFolderIsSavedInPlace)
{
    {
        // The scope covers only the save; the checks after it run with the usual rights again.
        WithoutFileOverride user;
        ASSERT_TRUE(user.IsOk());
        Command(wxID_SAVE);
    }
    EXPECT_EQ(StatusText(), "<Save> " + path);
    EXPECT_FALSE(core->IsModified());
    EXPECT_NE(ReadFileBytes(path).find("grow past its old size"), std::string::npos);
    EXPECT_EQ(FileNames(folder), "notes.xml;");
    // The copy kept for a failure goes once the file is whole.
    EXPECT_EQ(wxDirExists(CacheFolder()) ? FileNames(CacheFolder()) : wxString(), "");
}

TEST_F(UnsavedWorkWithoutOverride, AFailedWriteInPlacePutsTheOldFileBack)
{
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ShownMessage failure;
    {
        WithoutFileOverride user;
        ASSERT_TRUE(user.IsOk());
        // Room for the copy of the old file, not for the new one.
        struct rlimit limit = previous;
        limit.rlim_cur = original.size() + 8;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(wxID_OK, &failure));
        setrlimit(RLIMIT_FSIZE, &previous);
    }
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failure.message.StartsWith("SaveXML error")) << failure.message;
    EXPECT_TRUE(failure.message.EndsWith("so it is as it was.")) << failure.message;
    EXPECT_TRUE(core->IsModified() || editor->IsModified());
    EXPECT_EQ(ReadFileBytes(path), original);
    // The copy went once the file held it again.
    EXPECT_EQ(wxDirExists(CacheFolder()) ? FileNames(CacheFolder()) : wxString(), "");
}
