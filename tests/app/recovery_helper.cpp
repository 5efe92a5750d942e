// The real program with unsaved changes, for the tests that kill it or run
// two at once.
//
//   recovery_helper FILE LABEL
//
// starts the program as usual, loads FILE as Open does and makes the edits
// of EditLikeAUser with LABEL, then runs the event loop: the program keeps
// its recovery copy by itself. It writes "started" once the start-up offer
// is over, "dialog MESSAGE" for every dialog it meets (answering Yes), and
// "edited" once the edits are made. The line "exit" on standard input asks
// it to close as Exit does; the end of standard input ends it at once.

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "app/arvelo_app.h"
#include "app/recovery_edits.h"
#include "storage/file_identity.h"

namespace
{
void Say(const wxString& line)
{
    wxString text = line;
    text.Replace("\n", " ");
    std::printf("%s\n", static_cast<const char*>(text.utf8_str()));
    std::fflush(stdout);
}

class AnswerYes : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        auto* message = dynamic_cast<wxMessageDialog*>(dialog);
        Say("dialog " + (message ? message->GetMessage() : dialog->GetTitle()));
        return wxID_YES;
    }
    void Exit(wxDialog*) override {}
};

void Settle()
{
    for (int i = 0; i < 10; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: recovery_helper FILE LABEL\n");
        return 2;
    }
    static int toolkitArgc = 1;
    static char name[] = "recovery_helper";
    static char* toolkitArgv[] = {name, nullptr};
    wxApp::SetInstance(new Arvelo);
    if (!wxEntryStart(toolkitArgc, toolkitArgv))
        return 2;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    AnswerYes answer;
    answer.Register();
    if (!wxTheApp->CallOnInit())
        return 2;
    auto* frame = dynamic_cast<ArveloMainFrame*>(wxTheApp->GetTopWindow());
    Settle();
    Say("started");

    const wxString file = wxString::FromUTF8(argv[1]);
    const ArveloFileIdentity identity = ArveloFileIdentity::Of(file);
    frame->GetCore()->LoadDocument(file);
    frame->GetCore()->SetModified(false);
    frame->BindToFile(file, 0, identity);
    EditLikeAUser(frame, wxString::FromUTF8(argv[2]));
    Say("edited");

    std::thread input([frame] {
        std::string line;
        while (std::getline(std::cin, line))
            if (line == "exit")
            {
                frame->CallAfter([frame] { frame->Close(false); });
                return;
            }
        _exit(3);
    });
    wxTheApp->OnRun();
    input.join();
    answer.Unregister();
    wxEntryCleanup();
    return 0;
}
