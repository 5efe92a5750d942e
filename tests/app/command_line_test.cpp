// The program started with a file named on its command line: the file opens
// as Open would open it, failures read as Open's do, and the start-up offer
// of recovery copies still comes first.

#include <gtest/gtest.h>

#include <vector>

#include <wx/filefn.h>

#include "app/main_frame.h"
#include "app/recovery_edits.h"
#include "commands/menu.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/hang_guard.h"
#include "support/scratch.h"
#include "support/special_files.h"
#include "support/test_app.h"
#include "support/test_folder.h"
#include "workspace/tree_ctrl.h"

namespace
{
const wxString Dash = wxString::FromUTF8(" \xE2\x80\x94 ");

wxString FixtureCopy(const wxString& fixture, const wxString& name)
{
    const wxString path = ScratchPath(name);
    WriteFileBytes(path, ReadFileBytes(wxString(ARVELO_TEST_DATA "/") + fixture));
    return path;
}

/// While one lives, the application's command line is "arvelo ARGS...".
class CommandLine
{
public:
    explicit CommandLine(const std::vector<wxString>& args) : m_saved(wxTheApp->argv.GetArguments())
    {
        std::vector<wxString> line{"arvelo"};
        line.insert(line.end(), args.begin(), args.end());
        Set(line);
    }
    ~CommandLine() { Set(std::vector<wxString>(m_saved.begin(), m_saved.end())); }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

private:
    static void Set(const std::vector<wxString>& line)
    {
        std::vector<const wchar_t*> pointers;
        for (const wxString& arg : line)
            pointers.push_back(arg.wc_str());
        wxTheApp->argv.Init(static_cast<int>(pointers.size()), pointers.data());
        wxTheApp->argc = static_cast<int>(pointers.size());
    }

    wxArrayString m_saved;
};

} // namespace

class OpenedFromCommandLine : public FrameTest
{
protected:
    /// What the window shows once a file was opened or tried.
    struct Seen
    {
        ShownMessage shown;
        wxString bound;
        wxString document;
        wxString title;
        std::vector<wxString> recent;
    };

    /// The program started again, on a first-run settings store, with `args`
    /// on its command line; a message box, when one is `expected`, is answered OK.
    Seen StartWith(const std::vector<wxString>& args, bool expected = false)
    {
        DestroyFrameKeepingCopy();
        ResetSettings();
        CommandLine line(args);
        Seen seen;
        if (expected)
        {
            wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_OK, &seen.shown));
        }
        else
            StartFrame();
        return Look(std::move(seen));
    }

    /// The same file opened by Open from the recent list, in a fresh window.
    Seen OpenRecent(const wxString& path, bool expected)
    {
        StartWith({});
        menu->AddHistoryFile(path);
        menu->UpdateHistoryMenu();
        Seen seen;
        if (expected)
        {
            wxTEST_DIALOG(Command(ArveloMainFrame::ID_HISTORY_FIRST),
                          ExpectMessage(wxID_OK, &seen.shown));
        }
        else
            Command(ArveloMainFrame::ID_HISTORY_FIRST);
        return Look(std::move(seen));
    }

private:
    Seen Look(Seen seen) const
    {
        if (!frame)
            return seen;
        seen.bound = frame->GetFileName();
        seen.document = DumpDocument(tree);
        seen.title = frame->GetTitle();
        const wxArrayString& recent = menu->GetHistory();
        seen.recent.assign(recent.begin(), recent.end());
        return seen;
    }
};

TEST_F(OpenedFromCommandLine, FileOpensAsOpenWouldAndNothingMeansANewDocument)
{
    const wxString good = FixtureCopy("recovery-notes.xml", "good.xml");
    const wxString missing = ScratchPath("missing.xml");
    const wxString damaged = FixtureCopy("truncated.xml", "damaged.xml");
    const wxString goodTitle = "good.xml" + Dash + "Arvelo";
    struct Case
    {
        const char* what;
        std::vector<wxString> args;
        wxString opened; // the file Open is given for the same result
        bool message;    // a message box, answered OK
        wxString bound;  // the file the document is bound to
        bool listed;     // the file is in the recent list
        wxString title;
        size_t topNodes;
    };
    const Case cases[] = {
        {"no argument", {}, "", false, "", false, "Arvelo", 0},
        {"a notes file", {good}, good, false, good, true, goodTitle, 4},
        {"a name relative to the working folder",
         {"good.xml"},
         good,
         false,
         good,
         true,
         goodTitle,
         4},
        {"a name after the end of the options",
         {"--", good},
         good,
         false,
         good,
         true,
         goodTitle,
         4},
        {"a missing file", {missing}, missing, true, "", false, "Arvelo", 0},
        // Open lists a damaged file but binds the document to no file.
        {"a damaged file", {damaged}, damaged, true, "", true, "Arvelo", 1},
    };
    const wxString workingFolder = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(ScratchPath("")));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Seen started = StartWith(c.args, c.message);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(started.bound, c.bound);
        EXPECT_FALSE(tree->m_modified);
        EXPECT_EQ(started.title, c.title);
        const std::vector<wxString> listed{c.opened};
        EXPECT_EQ(started.recent, c.listed ? listed : std::vector<wxString>{});
        EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), c.topNodes);
        if (c.opened.empty())
            continue;
        const Seen open = OpenRecent(c.opened, c.message);
        EXPECT_EQ(started.recent, open.recent);
        EXPECT_EQ(started.shown.message, open.shown.message);
        EXPECT_EQ(started.shown.caption, open.shown.caption);
        EXPECT_EQ(started.bound, open.bound);
        EXPECT_EQ(started.document, open.document);
        EXPECT_EQ(started.title, open.title);
    }
    wxSetWorkingDirectory(workingFolder);
}

// A read that waited on the file would keep the window from ever coming up;
// the guard fails the run instead of letting it hang.
TEST_F(OpenedFromCommandLine, WhatIsNoRegularFileIsRefusedAndTheWindowComesUp)
{
    std::vector<SpecialFile> specials = SpecialFilesIn(TestFolder());
    ASSERT_FALSE(specials.empty());
    for (const SpecialFile& device : SystemDevices())
        specials.push_back(device);
    for (const SpecialFile& special : specials)
    {
        SCOPED_TRACE(special.path);
        const wxString path = wxString::FromUTF8(special.path);
        const wxString message = "The file cannot be opened.\n" + path +
                                 ": it is not a regular file but " + special.kind;
        HangGuard guard("arvelo with a file that is no regular file");
        const Seen started = StartWith({path}, true);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(started.shown.message, message);
        EXPECT_EQ(started.bound, "");
        EXPECT_EQ(started.recent, std::vector<wxString>{});
        EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 0u);
        const Seen recent = OpenRecent(path, true);
        EXPECT_EQ(recent.shown.message, message);
        EXPECT_EQ(recent.recent, std::vector<wxString>{});
    }
}

TEST_F(OpenedFromCommandLine, RecoveryOfferComesFirstAndATakenCopyOfTheFileIsKept)
{
    const wxString path = FixtureCopy("recovery-notes.xml", "recovered.xml");
    const wxString label = "added before the end";
    struct Case
    {
        int answer;
        bool keepsChanges;
    };
    for (const Case c : {Case{wxID_YES, true}, Case{wxID_NO, false}})
    {
        SCOPED_TRACE(c.answer == wxID_YES ? "copy taken" : "copy declined");
        // Also drops what the last round's window held.
        DestroyFrame();
        StartWith({path});
        ASSERT_EQ(frame->GetFileName(), path);
        EditLikeAUser(frame, label);
        DestroyFrameKeepingCopy();
        ASSERT_EQ(RecoveryFiles(".recovery").size(), 1u);

        // A question about dropping the recovered changes would be a second,
        // unexpected dialog.
        ShownMessage shown;
        {
            CommandLine line({path});
            wxTEST_DIALOG(StartFrame(), ExpectMessage(c.answer, &shown));
        }
        EXPECT_TRUE(shown.message.StartsWith("Unsaved changes to " + path)) << shown.message;
        EXPECT_EQ(frame->GetFileName(), path);
        EXPECT_EQ(FindNode(tree, label).IsOk(), c.keepsChanges);
        EXPECT_EQ(tree->m_modified, c.keepsChanges);
    }
}
