// What the user reads when a file cannot be opened or saved: the program's
// own words first, then the file and the reason.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/mount.h>
#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "support/captured_log.h"
#include "support/event_wait.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/hang_guard.h"
#include "support/loopback_listener.h"
#include "support/scratch.h"
#include "support/special_files.h"
#include "support/test_app.h"
#include "support/test_folder.h"
#include "support/without_override.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// Answers every message box with OK and keeps its text; hands a file
// dialog, once it runs for real, to `drive`.
class DialogDriver : public wxModalDialogHook
{
public:
    // Registers at once, so from here until destruction each modal dialog passes through Enter()
    // before it is shown.
    explicit DialogDriver(std::function<void(wxFileDialog*)> drive) : m_drive(std::move(drive))
    {
        Register();
    }
    ~DialogDriver() override { Unregister(); }

    // Texts in the order the boxes came up. The size matters as much as the content: a second box
    // for one failure shows as a second entry.
    std::vector<wxString> messages;

protected:
    // The return value decides what happens to the dialog: wxID_NONE lets it run as usual, while
    // another value keeps it from showing and becomes the result of ShowModal().
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        {
            messages.push_back(box->GetMessage());
            return wxID_OK;
        }
        // Enter() runs before the dialog is on screen, so `drive` is queued and runs from the
        // event loop that the chooser itself starts. Called directly it would wait for a window
        // that cannot appear yet.
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog))
            wxTheApp->CallAfter([this, files] { m_drive(files); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxFileDialog*)> m_drive;
};
} // namespace

using FileMessages = FrameTest;

// Each case is a path and the two lines its warning must have: the program's words or the
// parser's, then the path with the system's reason, the place in the text, or nothing more.
TEST_F(FileMessages, AFileThatCannotBeOpenedSaysWhy)
{
    const wxString missing = ScratchPath("missing.xml");
    const wxString locked = ScratchPath("locked.xml");
    WriteFileBytes(locked, "<ARVr><secret/></ARVr>");
    // Mode 0 holds back an ordinary user but not a process that overrides file permissions, as
    // root does; hence the WithoutFileOverride scope around the command below.
    ASSERT_EQ(chmod(locked.fn_str(), 0), 0);
    const wxString folder = ScratchPath("folder.xml");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString noRoot = ScratchPath("no-root.xml");
    WriteFileBytes(noRoot, "<?xml version=\"1.0\"?>\nplain words\n");
    const wxString data = ARVELO_TEST_DATA;
    const wxString cut = data + "/cut-short.xml.gz";
    const wxString damaged = data + "/damaged-data.xml.gz";

    struct Case
    {
        wxString path;
        wxString firstLine;
        wxString secondLine;
    };
    const wxString compressed = "The compressed data of this file is damaged or cut short.";
    const Case cases[] = {
        {missing, "The file does not exist.", missing + ": No such file or directory"},
        {locked, "The file cannot be opened.", locked + ": Permission denied"},
        {folder, "The file cannot be opened.", folder + ": Is a directory"},
        {noRoot, "Start tag expected, '<' not found", noRoot + ", line 2, column 1"},
        {cut, compressed, cut},
        {damaged, compressed, damaged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The newest entry comes first in the list, so ID_HISTORY_FIRST opens the path just added.
        menu->AddHistoryFile(c.path);
        menu->UpdateHistoryMenu();
        ShownMessage shown;
        {
            WithoutFileOverride user;
            ASSERT_TRUE(user.IsOk());
            wxTEST_DIALOG(Command(ArveloMainFrame::ID_HISTORY_FIRST),
                          ExpectMessage(wxID_OK, &shown));
        }
        EXPECT_EQ(shown.caption, "Warning");
        EXPECT_EQ(shown.message.BeforeFirst('\n'), c.firstLine);
        // AfterFirst() returns everything behind the first line break, so a third line in the
        // message would fail here too.
        EXPECT_EQ(shown.message.AfterFirst('\n'), c.secondLine);
    }
}

// Open, the recent list and Import each refuse it before reading, the
// document as it was; a read that waited would freeze the window, and the
// guard fails the run instead.
TEST_F(FileMessages, WhatIsNoRegularFileIsRefusedBeforeAnyRead)
{
    const std::string folder = TestFolder();
    // Named as each chooser's filter shows them.
    const std::vector<SpecialFile> notesFiles = SpecialFilesIn(folder, ".xml");
    const std::vector<SpecialFile> importFiles = SpecialFilesIn(folder, ".md");
    ASSERT_FALSE(notesFiles.empty());
    ASSERT_FALSE(importFiles.empty());
    const wxTreeItemId kept = tree->AddNode(tree->GetRootItem(), "kept", false);
    tree->SetItemData(kept, new ArveloTreeItemData("note"));
    // Building the tree by hand may count as a change. With the flag cleared, a flag found set
    // later can only come from a command that should have been refused.
    core->SetModified(false);
    const auto reason = [](const SpecialFile& special) {
        return wxString::FromUTF8(special.path) + ": it is not a regular file but " + special.kind;
    };
    // Run after each refusal: still a single node below the root, counted at all depths, still
    // "kept", and no change to save.
    const auto expectKept = [&] {
        wxTreeItemIdValue cookie;
        EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), true), 1u);
        EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(tree->GetRootItem(), cookie)), "kept");
        EXPECT_FALSE(core->IsModified());
    };
    HangGuard guard("a window command given a file that is no regular file");
    for (const SpecialFile& special : notesFiles)
    {
        SCOPED_TRACE("Open " + special.path);
        ShownMessage shown;
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(wxString::FromUTF8(special.path)),
                      ExpectMessage(wxID_OK, &shown));
        EXPECT_EQ(shown.message, "The file cannot be opened.\n" + reason(special));
        expectKept();
    }
    // The devices join for the recent list only, where a path reaches the program without a
    // chooser and its filter.
    std::vector<SpecialFile> listed = notesFiles;
    for (const SpecialFile& device : SystemDevices())
        listed.push_back(device);
    for (const SpecialFile& special : listed)
    {
        SCOPED_TRACE("recent " + special.path);
        menu->AddHistoryFile(wxString::FromUTF8(special.path));
        menu->UpdateHistoryMenu();
        ShownMessage shown;
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_HISTORY_FIRST), ExpectMessage(wxID_OK, &shown));
        EXPECT_EQ(shown.message, "The file cannot be opened.\n" + reason(special));
        // A refused file leaves the recent list, so each round starts with an empty one.
        EXPECT_EQ(menu->GetHistory().GetCount(), 0u);
        expectKept();
    }
    for (const SpecialFile& special : importFiles)
    {
        SCOPED_TRACE("Import " + special.path);
        Select(kept);
        ShownMessage shown;
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                      ExpectFile(wxString::FromUTF8(special.path)), ExpectMessage(wxID_OK, &shown));
        // Import gives the reason alone, without the line "The file cannot be opened." that the
        // other two put before it.
        EXPECT_EQ(shown.message, reason(special));
        expectKept();
    }
}

// Open reads the file at the path, however much the name looks like a URL.
TEST_F(FileMessages, ANameThatLooksLikeAUrlIsALocalPath)
{
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    for (const std::string scheme : {"http://", "ftp://"})
    {
        // Taken as a relative path this starts with a folder called "http:" or "ftp:", which does
        // not exist, so the system's own "No such file or directory" is expected and not a network
        // error.
        const wxString url = scheme + listener.Address() + "/x.xml";
        SCOPED_TRACE(url);
        menu->AddHistoryFile(url);
        menu->UpdateHistoryMenu();
        ShownMessage shown;
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_HISTORY_FIRST), ExpectMessage(wxID_OK, &shown));
        EXPECT_EQ(shown.message,
                  "The file does not exist.\n" + url + ": No such file or directory");
        EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), true), 0u);
    }

    // The same name relative to the working folder: "http:", an empty step,
    // then the address as a folder's name.
    const std::string folder = TestFolder();
    const wxString url = "http://" + listener.Address() + "/x.xml";
    // BeforeLast() cuts off "x.xml", and wxPATH_MKDIR_FULL makes each missing folder on the way.
    // The doubled slash counts as one to the system.
    ASSERT_TRUE(wxFileName::Mkdir(folder + "/" + url.BeforeLast('/'), 0700, wxPATH_MKDIR_FULL));
    WriteFileBytes(folder + "/" + url.utf8_string(), "<ARVr><local>here</local></ARVr>\n");
    const wxString workingFolder = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(folder));
    EXPECT_TRUE(frame->OpenFile(url));
    // The working folder belongs to the whole process, so it is put back before any check.
    wxSetWorkingDirectory(workingFolder);
    wxTreeItemIdValue cookie;
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), true), 1u);
    EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(tree->GetRootItem(), cookie)), "local");
    EXPECT_EQ(listener.Stop(), 0);
}

TEST_F(FileMessages, ASaveThatFailsSaysWhy)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "Diary", false);
    Select(node);
    wxString note;
    // 42 characters and the digits of the number make a line: 168,000 and 14,890 over all lines,
    // about 183 KB, far more than the 64 KB disk below can hold.
    for (int line = 0; line < 4000; ++line)
        note += wxString::Format("Line %d of a diary that fills a small disk.\n", line);
    Type(note);

    // A file the user may not write, in a folder that takes no new file.
    const wxString folder = ScratchPath("read-only");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString readOnly = folder + "/notes.xml";
    WriteFileBytes(readOnly, "<ARVr/>");
    ASSERT_EQ(chmod(readOnly.fn_str(), 0444), 0);
    // With the folder closed as well, a save that writes a new file and renames it over the old
    // one is refused just like one that writes in place.
    ASSERT_EQ(chmod(folder.fn_str(), 0555), 0);
    ShownMessage shown;
    {
        WithoutFileOverride user;
        ASSERT_TRUE(user.IsOk());
        wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(readOnly, 0),
                      ExpectMessage(wxID_OK, &shown));
    }
    chmod(folder.fn_str(), 0755);
    EXPECT_EQ(shown.message, "SaveXML error\n" + readOnly + ": Permission denied");

    // A disk with no room left for the note.
    const wxString small = ScratchPath("small-disk");
    ASSERT_TRUE(wxFileName::Mkdir(small));
    // Mounting needs privileges. Without them the test ends here as skipped, with the read-only
    // half already checked.
    if (mount("tmpfs", small.fn_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    const wxString full = small + "/notes.xml";
    shown = ShownMessage();
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectFile(full, 0), ExpectMessage(wxID_OK, &shown));
    umount(small.fn_str());
    EXPECT_EQ(shown.message, "SaveXML error\n" + full + ": No space left on device");
    // Neither failed Save As gave the document its name: it is still unnamed.
    EXPECT_EQ(frame->GetFileName(), "");
}

TEST_F(FileMessages, OpeningFromAFolderWithoutAccessShowsOneBoxOurs)
{
    const wxString folder = ScratchPath("no-access");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString path = folder + "/notes.xml";
    WriteFileBytes(path, "<ARVr><secret/></ARVr>");

    // The native chooser, confirmed as a user would; the folder is shut just
    // before, when the chooser has already found the file.
    ShownForReal<wxFileDialog> real;
    CapturedLog log;
    // Filled only in the callback, since the chooser must first find the file with full access,
    // and emptied after the command.
    std::unique_ptr<WithoutFileOverride> user;
    // Set on the first entry. It keeps the callback from running twice and tells the timer which
    // chooser to close.
    wxFileDialog* shown = nullptr;
    wxTimer guard;
    // Command() returns only when the chooser has closed. If the callback gives up before
    // confirming, this cancels the chooser after 20 seconds, so the test fails instead of hanging.
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (shown && shown->IsModal())
            shown->EndModal(wxID_CANCEL);
    });
    guard.StartOnce(20000);
    bool confirmed = false;
    DialogDriver boxes([&](wxFileDialog* dialog) {
        // The toolkit's own modal loop enters the hooks a second time.
        if (shown)
            return;
        shown = dialog;
        WaitFor([&] { return dialog->IsShownOnScreen(); });
        dialog->SetPath(path);
        // The native chooser takes up a path while its event loop runs, so SetPath() does not show
        // in GetPath() at once.
        WaitFor([&] { return dialog->GetPath() == path; });
        // An ASSERT in a lambda leaves only the lambda. `confirmed` then stays false, and the test
        // stops at its own check of it after the command.
        ASSERT_EQ(dialog->GetPath(), path);
        ASSERT_EQ(chmod(folder.fn_str(), 0), 0);
        user = std::make_unique<WithoutFileOverride>();
        ASSERT_TRUE(user->IsOk());
        confirmed = true;
        gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_ACCEPT);
    });
    Command(wxID_OPEN);
    user.reset();
    guard.Stop();
    chmod(folder.fn_str(), 0755);

    ASSERT_TRUE(confirmed);
    // An error logged by the toolkit would reach the user as a box of its own, so the log must be
    // empty as well as the count of boxes one.
    EXPECT_EQ(log.Errors(), std::vector<wxString>());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "The file cannot be opened.\n" + path + ": Permission denied");
}
