#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

/// The one error record: thrown by pointer, reported by whoever catches it.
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

    /// Shows the message in a box owned by parent, or logs it; Fatal never returns.
    int Report(wxWindow* parent, bool toLog);

    wxString GetCaption() const;
    long GetStyle() const;

    const wxString& GetMessage() const { return m_message; }
    int GetSeverity() const { return m_severity; }

private:
    wxString m_message;
    int m_severity;
};

/// Throws a Warning with message, by pointer as every failure is thrown.
[[noreturn]] void ThrowWarning(const wxString& message);

/// The system's words for an error number, for the line under a message.
wxString SystemErrorText(int error);

/// Runs body; an ArveloException it raises is reported in a message box owned
/// by parent (a Fatal one ends the program). True when body ran through.
bool ReportFailure(wxWindow* parent, const std::function<void()>& body);
