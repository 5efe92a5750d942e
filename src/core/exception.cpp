/*
 * Carries a message with its severity from the place of failure to a message box or the log.
 * Exceptions are allocated with new and thrown by pointer, so whoever catches one owns it and must
 * delete it, as ReportFailure does.
 */
#include "core/exception.h"

#include <cstring>
#include <memory>

#include <wx/log.h>
#include <wx/msgdlg.h>

ArveloException::ArveloException(wxString message, int severity)
    : m_message(std::move(message)), m_severity(severity)
{
}

ArveloException::~ArveloException() = default;

int ArveloException::Report(wxWindow* parent, bool toLog)
{
    // The message is user text (file names, library messages): never a format.
    if (m_severity == Fatal)
        wxLogFatalError("%s", m_message);

    if (toLog)
    {
        switch (m_severity)
        {
        case Information:
            wxLogMessage("%s", m_message);
            break;
        case Warning:
            wxLogWarning("%s", m_message);
            break;
        case Error:
            wxLogError("%s", m_message);
            break;
        // Severity is a plain int, so a value outside the enum lands here and ends the program
        // when logged, while in a box it is shown as an error.
        default:
            wxLogFatalError("%s", m_message);
        }
    }
    else
    {
        wxMessageBox(m_message, GetCaption(), GetStyle(), parent);
    }
    return m_severity;
}

wxString ArveloException::GetCaption() const
{
    switch (m_severity)
    {
    case Information:
        return "Information";
    case Warning:
        return "Warning";
    default:
        return "Error";
    }
}

long ArveloException::GetStyle() const
{
    switch (m_severity)
    {
    case Information:
        return wxOK | wxICON_INFORMATION;
    case Warning:
        return wxOK | wxICON_EXCLAMATION;
    default:
        return wxOK | wxICON_HAND;
    }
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
        // The temporary owner deletes the exception once Report has returned. Anything thrown that
        // is not an ArveloException pointer passes through to the caller.
        std::unique_ptr<ArveloException>(raised)->Report(parent, false);
        return false;
    }
}

void ThrowWarning(const wxString& message)
{
    throw new ArveloException(message, ArveloException::Warning);
}

wxString SystemErrorText(int error)
{
    // The system's text is in the current locale's encoding, hence the converter; it is copied at
    // once, as a later strerror call may overwrite it.
    return wxString(std::strerror(error), *wxConvCurrent);
}
