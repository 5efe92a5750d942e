// Test entry point: brings the toolkit up once for the whole binary and
// turns assertions and unexpected dialogs into test failures.

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

#include <wx/apptrait.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/stdpaths.h>

#include "app/main_frame.h"
#include "support/test_app.h"

namespace
{
std::vector<const RealDialogs*> realDialogs;

class StderrTraits : public wxGUIAppTraits
{
public:
    // The fatal-error log shows its text this way before it aborts; a native
    // box would block a test process for ever.
    bool SafeMessageBox(const wxString& text, const wxString& title) override
    {
        std::fprintf(stderr, "%s: %s\n", title.utf8_str().data(), text.utf8_str().data());
        std::fflush(stderr);
        return true;
    }
};

// Last in line behind any wxTEST_DIALOG: a dialog nobody expected fails the
// test and is closed instead of waiting for a click that never comes.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        for (const RealDialogs* real : realDialogs)
            if (real->Accepts(dialog))
                return wxID_NONE;
        ADD_FAILURE() << "Unexpected modal dialog: " << dialog->GetTitle().utf8_str().data()
                      << " (" << dialog->GetClassInfo()->GetClassName() << ")";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data()
        << " " << msg.utf8_str().data();
}
} // namespace

RealDialogs::RealDialogs(std::function<bool(wxDialog*)> accepts) : m_accepts(std::move(accepts))
{
    realDialogs.push_back(this);
}

RealDialogs::~RealDialogs()
{
    realDialogs.erase(std::find(realDialogs.begin(), realDialogs.end(), this));
}

wxAppTraits* TestApp::CreateTraits()
{
    return new StderrTraits;
}

ArveloMainFrame* TestApp::StartMainFrame()
{
    if (!OnInit())
        return nullptr;
    auto* frame = dynamic_cast<ArveloMainFrame*>(GetTopWindow());
    PumpEvents();
    return frame;
}

void TestApp::ReapDestroyed()
{
    DeletePendingObjects();
}

TestApp& GetTestApp()
{
    return *static_cast<TestApp*>(wxTheApp);
}

wxString SettingsFilePath()
{
    return wxFileConfig::GetLocalFileName("Arvelo");
}

void ResetSettings()
{
    delete wxConfigBase::Set(nullptr);
    if (wxFileExists(SettingsFilePath()))
        wxRemoveFile(SettingsFilePath());
}

void PumpEvents()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GTK runs helper threads; a forked child must start afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 2;
    }
    wxTheApp->SetAppName("Arvelo");
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    wxSetAssertHandler(AssertToFailure);
    // Log messages that no test captures go to stderr, never to a box that
    // would wait for a click.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::DontCreateOnDemand();
    UnexpectedDialogHook unexpected;
    unexpected.Register();

    int result = RUN_ALL_TESTS();

    wxEntryCleanup();
    unexpected.Unregister();
    return result;
}
