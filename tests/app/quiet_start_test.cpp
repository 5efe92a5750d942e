// Under a window manager, as a user runs it: start, every dialog and the
// preview opened and closed, then exit, with the toolkit's complaints read
// from the program's own error output.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/dialog.h>
#include <wx/print.h>
#include <wx/timer.h>

#include "app/main_frame.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "support/window_manager.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
int answered = 0;

// Answers every dialog that shows as a user would close it.
gboolean CloseDialogs(gpointer)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
        {
            dialog->EndModal(wxID_CANCEL);
            ++answered;
            return G_SOURCE_CONTINUE;
        }
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next)
        if (GTK_IS_DIALOG(window->data) && gtk_widget_get_mapped(GTK_WIDGET(window->data)))
        {
            gtk_dialog_response(GTK_DIALOG(window->data), GTK_RESPONSE_CANCEL);
            ++answered;
            break;
        }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
}

void ClosePreview()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
            preview->Close(true);
    GetTestApp().ReapDestroyed();
}

/// Toolkit warnings and criticals among the lines of the error output.
std::string Complaints(const std::string& output)
{
    std::string found;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        if (line.find("-CRITICAL") != std::string::npos ||
            line.find("-WARNING") != std::string::npos)
            found += line + "\n";
        start = end + 1;
    }
    return found;
}

void RunEverything()
{
    const pid_t manager = StartWindowManager();
    if (!manager)
    {
        std::fprintf(stderr, "no window manager\n");
        std::_Exit(2);
    }
    // From here on the program's error output goes to a file.
    const wxString capture = ScratchPath("stderr.txt");
    const int saved = dup(STDERR_FILENO);
    const int file = open(capture.fn_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);

    ResetSettings();
    ShownForReal<wxDialog> real;
    const guint closer = g_timeout_add(300, CloseDialogs, nullptr);
    ArveloMainFrame* frame = GetTestApp().StartMainFrame();
    if (frame)
    {
        PumpEvents();
        ArveloTreeCtrl* tree = frame->GetTree();
        wxTreeItemId node = tree->AddNode(tree->GetRootItem(), "node", false);
        tree->SelectItem(node);
        frame->GetEditor()->ChangeValue("A note");
        PumpEvents();
        auto command = [frame](int id) {
            wxCommandEvent event(wxEVT_MENU, id);
            event.SetEventObject(frame);
            frame->ProcessWindowEvent(event);
            PumpEvents();
        };
        for (int id : {int(wxID_ABOUT), int(ArveloMainFrame::ID_PREFERENCES),
                       int(ArveloMainFrame::ID_NODE_INFO), int(ArveloMainFrame::ID_INSERT_NODE),
                       int(ArveloMainFrame::ID_DELETE_NODE), int(wxID_OPEN), int(wxID_SAVEAS),
                       int(ArveloMainFrame::ID_SAVE_SUB_TREE), int(ArveloMainFrame::ID_EXPORT_NOTE),
                       int(wxID_PRINT_SETUP), int(wxID_PRINT)})
            command(id);
        command(wxID_PREVIEW);
        ClosePreview();
        frame->GetTree()->m_modified = true;
        command(wxID_EXIT); // the discard question, then the window closes
        GetTestApp().ReapDestroyed();
        PumpEvents();
    }
    g_source_remove(closer);

    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    StopWindowManager(manager);
    const std::string complaints = Complaints(ReadFileBytes(capture));
    // About, Preferences, Node info, Insert node, Delete node, Open, Save as,
    // Save sub tree, Export note, Print setup, Print and its "Print canceled",
    // and the discard question at Exit.
    const int dialogs = 13;
    std::fprintf(stderr, "%s%d dialogs answered, %s\n", complaints.c_str(), answered,
                 !frame               ? "the window did not open"
                 : complaints.empty() ? "the toolkit said nothing"
                                      : "the toolkit complained");
    std::_Exit(frame && answered >= dialogs && complaints.empty() ? 0 : 1);
}
} // namespace

// Nothing may open a window before the window manager runs: the toolkit
// checks for one only every few seconds.
TEST(QuietStart, NoToolkitWarningOnStartEveryDialogOrExitUnderAWindowManager)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunEverything(), ::testing::ExitedWithCode(0),
                "13 dialogs answered, the toolkit said nothing");
}
