// arvelo-cli: the notes file from a script or a terminal, through the same
// storage layer the window loads and saves with.

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include <wx/init.h>

#include "cli/cli_command.h"

namespace
{
// The order here is the order of the help text; main runs the first entry whose name equals the
// word given.
const CliCommand* const Commands[] = {&CheckCommand, &StatsCommand,  &ConvertCommand,
                                      &FindCommand,  &ExportCommand, &ImportCommand};

void PrintHelp()
{
    wxString text = "Usage: arvelo-cli COMMAND [OPTION]... [ARGUMENT]...\n"
                    "Reads, checks and converts Arvelo notes files without a window.\n\n"
                    "Commands:\n";
    // Names are padded to nine columns so that the summaries line up.
    for (const CliCommand* command : Commands)
        text += wxString::Format("  %-9s %s\n", command->name, command->summary);
    text += "\n'arvelo-cli COMMAND --help' tells more of each; see also arvelo-cli(1).\n";
    CliPrint(text);
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return CliError;
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        PrintHelp();
        return argc < 2 ? CliError : CliOk;
    }
    // Whatever a command did not pin on one of its files ends here.
    return CliReportFailure(wxString(), [&] {
        const std::vector<std::string> args(argv + 2, argv + argc);
        for (const CliCommand* command : Commands)
            if (std::strcmp(argv[1], command->name) == 0)
                return command->run(args);
        return CliFail(wxString::FromUTF8(argv[1]),
                       "no such command; 'arvelo-cli --help' lists them");
    });
}
