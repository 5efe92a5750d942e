#include "app/arvelo_app.h"

#include <csignal>
#include <memory>
#include <new>

#include <wx/log.h>
#include <wx/stdpaths.h>

#include "app/main_frame.h"
#include "app/recovery.h"
#include "core/exception.h"

namespace
{
// Called from the event loop, not in the signal's own context.
void KeepChangesAndEnd(int signal)
{
    if (auto* frame = dynamic_cast<ArveloMainFrame*>(wxTheApp->GetTopWindow()))
        if (ArveloRecovery* recovery = frame->GetRecovery())
            recovery->KeepForNextStart();
    // Not through the toolkit: it is walking its own table of handlers now.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
} // namespace

bool Arvelo::OnInit()
{
    try
    {
        try
        {
            SetAppName("Arvelo");
            // The settings file belongs under the user's XDG config folder.
            wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);

            auto* frame = new (std::nothrow) ArveloMainFrame("Arvelo");
            if (!frame)
                throw new ArveloException("Creation failed - ArveloMainFrame",
                                          ArveloException::Fatal);
            frame->Show(true);
            SetTopWindow(frame);
            // The end of the desktop session reaches the program as SIGTERM,
            // or SIGHUP with its terminal, whatever dialog is open: unsaved
            // changes go to the recovery copy, then it ends as asked.
            for (const int signal : {SIGTERM, SIGHUP})
                SetSignalHandler(signal, KeepChangesAndEnd);
            // Asked once the window is up, with the loop running.
            frame->CallAfter([frame] { frame->GetRecovery()->OfferCopies(); });
            return true;
        }
        catch (ArveloException* raised)
        {
            std::unique_ptr<ArveloException> error(raised);
            error->Report(nullptr, true);
            return false;
        }
    }
    catch (...)
    {
        wxLogFatalError("Fatal error");
    }
    return false;
}
