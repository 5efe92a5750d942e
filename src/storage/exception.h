#pragma once

#include <wx/string.h>

/// The one error record: thrown by pointer, reported by whoever catches it
/// (the window in a message box, the command line on standard error).
class ArveloException
{
public:
    enum Severity
    {
        Information = 0,
        Warning = 1,
        Error = 2,
        Fatal = 3
    };

    ArveloException(wxString message, int severity);
    ~ArveloException();

    /// A Warning with message for memory that ran out: told apart from other
    /// failures, so that a report without the message's own words can say so.
    static ArveloException* OutOfMemory(wxString message);

    wxString GetCaption() const;
    long GetStyle() const;

    const wxString& GetMessage() const { return m_message; }
    int GetSeverity() const { return m_severity; }
    bool IsOutOfMemory() const { return m_outOfMemory; }

private:
    wxString m_message;
    int m_severity;
    bool m_outOfMemory = false;
};

/// Throws a Warning with message, by pointer as every failure is thrown.
[[noreturn]] void ThrowWarning(const wxString& message);

/// The system's words for an error number, for the line under a message.
wxString SystemErrorText(int error);
