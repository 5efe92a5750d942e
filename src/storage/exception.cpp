/*
 * Holds a failure's message and severity, and turns the severity into the caption and icon of a
 * message box.
 */
#include "storage/exception.h"

#include <cstring>
#include <utility>

#include <wx/defs.h>

ArveloException::ArveloException(wxString message, int severity)
    : m_message(std::move(message)), m_severity(severity)
{
}

ArveloException::~ArveloException() = default;

ArveloException* ArveloException::OutOfMemory(wxString message)
{
    // The severity stays Warning; only the flag sets this error apart.
    auto* error = new ArveloException(std::move(message), Warning);
    error->m_outOfMemory = true;
    return error;
}

wxString ArveloException::GetCaption() const
{
    switch (m_severity)
    {
    case Information:
        return "Information";
    case Warning:
        return "Warning";
    // Error and Fatal both end here, as does any number outside the enum.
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

void ThrowWarning(const wxString& message)
{
    // Allocated with new, so whoever catches the pointer has to delete it.
    throw new ArveloException(message, ArveloException::Warning);
}

wxString SystemErrorText(int error)
{
    return wxString(std::strerror(error), *wxConvCurrent);
}
