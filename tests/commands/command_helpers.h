#pragma once

// Shared by the command tests: captured toolkit log output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/log.h>

#include "support/files.h"
#include "workspace/tree_ctrl.h"

/// Catches what the toolkit logs while it lives, instead of the test
/// program's own stderr target.
class CapturedLog : public wxLog
{
public:
    CapturedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(m_previous); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const std::vector<wxString>& Errors() const { return m_errors; }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= wxLOG_Error)
            m_errors.push_back(text);
    }

private:
    wxLog* m_previous;
    std::vector<wxString> m_errors;
};
