#pragma once

#include <vector>

#include <wx/log.h>
#include <wx/string.h>

/// Takes what the toolkit logs while it lives, in place of the test program's
/// own stderr target, and hands it to the test.
class CapturedLog : public wxLog
{
public:
    struct Entry
    {
        wxLogLevel level;
        wxString text;
    };

    CapturedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(m_previous); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    /// Everything logged so far, with the literal text as it was logged.
    const std::vector<Entry>& Entries()
    {
        // Messages from other threads wait in a buffer until a flush.
        wxLog::FlushActive();
        return m_entries;
    }

    /// The texts of what was logged as an error or worse.
    std::vector<wxString> Errors()
    {
        std::vector<wxString> errors;
        for (const Entry& entry : Entries())
            if (entry.level <= wxLOG_Error)
                errors.push_back(entry.text);
        return errors;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        m_entries.push_back({level, text});
    }

private:
    wxLog* m_previous;
    std::vector<Entry> m_entries;
};
