#include "app/arvelo_app.h"

#include <memory>
#include <new>

#include <wx/log.h>
#include <wx/stdpaths.h>

#include "app/main_frame.h"
#include "app/recovery.h"
#include "core/exception.h"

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
