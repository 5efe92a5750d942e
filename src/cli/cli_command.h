#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

/// One command of arvelo-cli: its name, what --help says, and what it does.
/// run gets the arguments after the command's name and returns the exit status.
struct CliCommand
{
    const char* name;
    const char* summary;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

extern const CliCommand CheckCommand;
extern const CliCommand StatsCommand;
extern const CliCommand ConvertCommand;
extern const CliCommand FindCommand;
extern const CliCommand ExportCommand;
extern const CliCommand ImportCommand;

/// Exit statuses, as grep has them.
enum CliStatus
{
    CliOk = 0,
    CliNotFound = 1, ///< nothing matched, or a file is damaged
    CliError = 2,
};

/// A file name as the system gave it to the command line.
wxString CliFileName(const std::string& argument);

/// The notes file type File > Save As chooses for the name's extension.
int CliFileType(const wxString& name);

/// The permission bits of file, which a copy of it must not go beyond; 0600
/// when they cannot be told.
int CliModeOf(const wxString& file);

/// Writes text as UTF-8 to standard output.
void CliPrint(const wxString& text);

/// Tells on standard error what went wrong with file; returns CliError.
int CliFail(const wxString& file, const wxString& reason);

/// Runs body and returns its status. An error record it raises, or memory
/// that runs out, is told on standard error as a failure of file (of the
/// command when file is empty) and gives CliError.
int CliReportFailure(const wxString& file, const std::function<int()>& body);

/// Tells on standard error that out is not written when it would land on
/// in, or in it, or hold it; true when it is refused so.
bool CliRefusesOutput(const wxString& out, const wxString& in);

/// Tells on standard error how the command is used; returns CliError.
int CliUsageError(const CliCommand& command, const wxString& problem);
