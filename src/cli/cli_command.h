#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

class ArveloException;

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
/// The same for an error record a storage operation threw; takes it over.
int CliFail(const wxString& file, ArveloException* raised);

/// Tells on standard error how the command is used; returns CliError.
int CliUsageError(const CliCommand& command, const wxString& problem);
