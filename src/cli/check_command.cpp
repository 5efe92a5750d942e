/*
 * Reads each file named on the command line through a receiver that keeps nothing but a node
 * count, and reports a result for each. A reported failure on one file does not stop the others,
 * and the exit status is the worst one met.
 */
#include <algorithm>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "storage/notes_file_reader.h"

namespace
{
// The reader has to see every node to know the file is whole, but none need be kept.
class NodeCounter : public NotesReceiver
{
public:
    void OnNode(std::size_t, const wxString&) override { ++m_count; }
    void OnNote(std::size_t, NoteText) override {}
    std::size_t Count() const { return m_count; }

private:
    std::size_t m_count = 0;
};

int Check(const wxString& file)
{
    NodeCounter counter;
    // An ArveloException raised by the reader is not caught here: it passes to CliReportFailure,
    // which prints it to stderr and returns CliError.
    const NotesFileFacts facts = NotesFileReader::Read(file, counter);
    // Damage is a finding, so it goes to stdout like the ok line, without the count.
    if (facts.recovered)
    {
        CliPrint(file + ": damaged: " + facts.problem + "\n");
        return CliNotFound;
    }
    CliPrint(file + ": ok, " + std::to_string(counter.Count()) + " nodes\n");
    return CliOk;
}

int RunCheck(const std::vector<std::string>& args)
{
    CliOptions options(CheckCommand, args, {});
    if (!options.Ok())
        return options.Status();
    if (options.Operands().empty())
        return CliUsageError(CheckCommand, "no file given");
    int worst = CliOk;
    for (const std::string& operand : options.Operands())
    {
        const wxString file = CliFileName(operand);
        // The maximum works because a worse outcome has a higher status: files giving 0, 2 and 1
        // end in 2.
        worst = std::max(worst, CliReportFailure(file, [&] { return Check(file); }));
    }
    return worst;
}
} // namespace

const CliCommand CheckCommand{
    "check", "tell whether notes files read whole",
    "Usage: arvelo-cli check FILE...\n"
    "Reads each notes file through and says, one line a file, whether it read\n"
    "whole (\"ok\" and its node count) or was damaged (the parser's first error,\n"
    "with line and column). Nothing is written.\n"
    "Exit status: 0 every file read whole, 1 one is damaged and only part of\n"
    "it could be read, 2 one cannot be read at all (missing, not a notes file,\n"
    "no root element, refused).\n",
    RunCheck};
