/*
 * Checks the document core's rules on unsaved changes, window settings and failed loads, working
 * through the fixture's live main frame. Two flags carry the unsaved state, one on the tree and
 * one in the editor, and the tests set them directly or by typing before calling the core. The
 * settings tests compare returned values with what the shared wxConfig store holds afterwards. The
 * case without a store runs in a child process and reports back through standard error.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <wx/config.h>
#include <wx/utils.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/document_core.h"
#include "storage/exception.h"
#include "support/expectations.h"
#include "support/frame_fixture.h"
#include "support/raised.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

using DocumentCore = FrameTest;

TEST_F(DocumentCore, ConfirmDiscardAsksOnlyWhenSomethingIsUnsaved)
{
    struct Case
    {
        const char* name;
        bool treeFlag;
        bool editorFlag;
        int answer; // 0: no question expected
        bool result;
    } cases[] = {
        {"clean document", false, false, 0, true},
        {"tree changed, answer Yes", true, false, wxID_YES, true},
        {"tree changed, answer No", true, false, wxID_NO, false},
        {"typing not yet stored, answer No", false, true, wxID_NO, false},
        {"typing not yet stored, answer Yes", false, true, wxID_YES, true},
    };
    for (const Case& c : cases)
    {
        tree->m_modified = c.treeFlag;
        // Clears what the previous row typed, so the editor's flag is set only if this row types
        // again.
        editor->DiscardEdits();
        if (c.editorFlag)
            Type("unsaved");
        // Starts as the opposite of the expected answer, so a call that never assigns it fails the
        // row: where true is expected, it begins as false.
        bool result = !c.result;
        if (c.answer == 0)
        {
            result = core->ConfirmDiscard();
        }
        else
        {
            ShownMessage shown;
            // Answers the modal dialog with the row's button instead of waiting for a user, and
            // records what was shown for the checks below.
            wxTEST_DIALOG(result = core->ConfirmDiscard(), ExpectMessage(c.answer, &shown));
            EXPECT_EQ(shown.count, 1) << c.name;
            EXPECT_EQ(shown.message,
                      "Document modified.\nAre you sure you want to continue without saving?");
            EXPECT_EQ(shown.caption, "Information");
            // Save is the third button; no Cancel, so that Escape answers No.
            EXPECT_EQ(shown.style &
                          (wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION | wxCANCEL | wxHELP),
                      wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION | wxHELP);
        }
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_F(DocumentCore, SetModifiedClearsBothFlagsButSetsOnlyTheTrees)
{
    Type("typed");
    core->SetModified(true);
    EXPECT_TRUE(tree->m_modified);
    EXPECT_TRUE(editor->IsModified());
    core->SetModified(false);
    EXPECT_FALSE(tree->m_modified);
    EXPECT_FALSE(editor->IsModified());

    // The typing above had already set the editor's flag, so only a start from a clean editor
    // shows that SetModified(true) leaves it alone.
    editor->DiscardEdits();
    core->SetModified(true);
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(DocumentCore, NewDocumentLeavesOnlyTheHiddenRootAndNoChanges)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "node", false);
    Select(node);
    Type("text");
    // Together with the typed text this makes both flags set, so NewDocument has to clear each of
    // them.
    tree->m_modified = true;
    core->NewDocument();
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "ARVr");
    EXPECT_EQ(tree->GetItemData(tree->GetRootItem()), nullptr);
    EXPECT_EQ(editor->GetValue(), "");
    EXPECT_FALSE(editor->IsModified());
    EXPECT_FALSE(tree->m_modified);
    EXPECT_TRUE(core->ConfirmDiscard());
}

TEST_F(DocumentCore, WindowSettingsDefaultWithoutWritingThem)
{
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(core->LoadWindowSettings(&x, &y, &w, &h), 0);
    EXPECT_EQ(wxRect(x, y, w, h), wxRect(100, 50, 500, 400));
    // Reading with a fallback must not store that fallback as if the user had chosen it.
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("posX"));
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("savePrefsOnExit"));
}

TEST_F(DocumentCore, SaveWindowSettingsWritesOnlyForPreferenceOne)
{
    struct Case
    {
        long preference; // -1: absent
        bool written;
    } cases[] = {{-1, true}, {1, true}, {0, false}, {2, false}, {-5, false}};
    for (const Case& c : cases)
    {
        wxConfigBase* config = wxConfigBase::Get();
        // Without this, the 4 and 1 written for preference 1 would still be there when the row for
        // 0 expects nothing.
        config->DeleteAll();
        if (c.preference != -1)
            config->Write("savePrefsOnExit", c.preference);
        EXPECT_EQ(core->SaveWindowSettings(1, 2, 3, 4), 0);
        EXPECT_EQ(config->ReadLong("dimY", -1), c.written ? 4 : -1) << c.preference;
        EXPECT_EQ(config->ReadLong("posX", -1), c.written ? 1 : -1) << c.preference;
    }
}

// In a child process: once gone, the store cannot be made to come back on
// demand within the same run.
TEST_F(DocumentCore, WithoutASettingsStoreNothingIsReadOrWritten)
{
    auto child = [this] {
        RestartFrame([] {
            ResetSettings();
            wxConfigBase::DontCreateOnDemand();
        });
        // Sevens differ from the defaults 100, 50, 500, 400, so they show that a failed load
        // leaves its output arguments untouched.
        int x = 7, y = 7, w = 7, h = 7;
        const bool ok = frame->GetStartupGeometry() == wxRect(100, 50, 500, 400) &&
                        core->LoadWindowSettings(&x, &y, &w, &h) == -1 &&
                        wxRect(x, y, w, h) == wxRect(7, 7, 7, 7) &&
                        core->SaveWindowSettings(1, 2, 3, 4) == -1 &&
                        frame->GetMenu()->LoadHistory() == -1 &&
                        frame->GetMenu()->SaveHistory() == -1;
        // The frame goes before the store is checked, so that anything written while it closes is
        // noticed too.
        DestroyFrame();
        // Passing false keeps Get from creating a store merely by asking for one.
        const bool nothingWritten =
            wxConfigBase::Get(false) == nullptr && !wxFileExists(SettingsFilePath());
        std::fprintf(stderr, "calls %s, store %s\n", ok ? "ok" : "wrong",
                     nothingWritten ? "untouched" : "written");
        std::fflush(stderr);
        // Ends the child without running exit handlers or static destructors. The code is 0 even
        // when a check failed, so the verdict lies in the text that EXPECT_EXIT matches.
        std::_Exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "calls ok, store untouched");
}

TEST_F(DocumentCore, FailedLoadEndsTheBusyCursorAndChangesNothing)
{
    wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "kept", false);
    menu->AddHistoryFile("/before.xml");
    const wxString missing = ScratchPath("missing.xml");
    const auto error = Raised([&] { core->LoadDocument(missing); });
    EXPECT_NE(error, nullptr) << "loading a missing file succeeded";
    if (error)
    {
        EXPECT_EQ(error->GetSeverity(), ArveloException::Warning);
        EXPECT_FALSE(error->GetMessage().empty());
    }
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ(tree->GetCount(), 1u);
    EXPECT_EQ(tree->GetItemText(node), "kept");
    // Stops the test here if the count is wrong, since the next line reads entry 0.
    ASSERT_EQ(menu->GetHistory().GetCount(), 1u);
    EXPECT_EQ(menu->GetHistoryFile(0), "/before.xml");
}
