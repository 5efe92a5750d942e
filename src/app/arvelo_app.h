#pragma once

#include <optional>

#include <wx/app.h>

/// The application object: reads the command line, names the settings store
/// and opens the main window, with the file named on the command line.
class Arvelo : public wxApp
{
public:
    bool OnInit() override;
    /// The exit status of an answer given without a window, or the event loop's.
    int OnRun() override;

    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;

    /// The file the command line names, as an absolute path; empty when none.
    const wxString& GetFileToOpen() const { return m_fileToOpen; }

private:
    wxString m_fileToOpen;
    // Set when the command line was answered (help, version, a mistake)
    // and the program ends with this status without opening a window.
    std::optional<int> m_answered;
};

wxDECLARE_APP(Arvelo);
