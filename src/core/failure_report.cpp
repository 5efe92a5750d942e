/*
 * Brings failures to the user: ReportFailure runs a piece of work and turns what it throws into a
 * message box and a false result, while ReportException picks between box and log by its flag. A
 * fatal error ends the program before that flag is looked at.
 */
#include "core/failure_report.h"

#include <memory>
#include <new>

#include <wx/log.h>
#include <wx/msgdlg.h>

int ReportException(const ArveloException& error, wxWindow* parent, bool toLog)
{
    // The message is user text (file names, library messages): never a format.
    if (error.GetSeverity() == ArveloException::Fatal)
        wxLogFatalError("%s", error.GetMessage());

    if (toLog)
    {
        switch (error.GetSeverity())
        {
        case ArveloException::Information:
            wxLogMessage("%s", error.GetMessage());
            break;
        case ArveloException::Warning:
            wxLogWarning("%s", error.GetMessage());
            break;
        case ArveloException::Error:
            wxLogError("%s", error.GetMessage());
            break;
        // Severity is a plain int, so a value outside the enum can arrive here; it is treated as
        // fatal.
        default:
            wxLogFatalError("%s", error.GetMessage());
        }
    }
    else
    {
        wxMessageBox(error.GetMessage(), error.GetCaption(), error.GetStyle(), parent);
    }
    return error.GetSeverity();
}

bool ReportFailure(wxWindow* parent, const std::function<void()>& body)
{
    try
    {
        body();
        return true;
    }
    catch (ArveloException* raised)
    {
        // The exception was thrown by pointer and is owned here. The temporary unique_ptr lives
        // until the full expression ends, so the object is deleted only after it has been
        // reported.
        ReportException(*std::unique_ptr<ArveloException>(raised), parent, false);
        return false;
    }
    catch (const std::bad_alloc&)
    {
        // What failed held the memory and has let it go: there is room for this.
        wxMessageBox("There is not enough memory to do this.", "Warning", wxOK | wxICON_EXCLAMATION,
                     parent);
        return false;
    }
}
