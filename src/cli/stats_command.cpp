/*
 * Counts what a notes file holds while the reader streams it, without building a tree. RunStats
 * hands a Counter to NotesFileReader, which calls it for nodes and notes, and prints the totals
 * once the read has returned.
 */
#include <algorithm>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "storage/notes_file_reader.h"

namespace
{
// Counts as the node information does: every node below the hidden root, and
// a note's length in characters.
class Counter : public NotesReceiver
{
public:
    void OnNode(std::size_t depth, const wxString&) override
    {
        ++nodes;
        // Depth starts at 0 for top-level nodes, so a level is one more: A / B / C has depths 0,
        // 1, 2 and gives 3. A file without nodes keeps 0.
        levels = std::max(levels, depth + 1);
    }
    void OnNote(std::size_t, NoteText note) override
    {
        // An empty note does not count as a note, though its node was counted in OnNode.
        notes += note.Empty() ? 0 : 1;
        characters += note.Characters();
    }

    std::size_t nodes = 0;
    std::size_t levels = 0;
    std::size_t notes = 0;
    std::size_t characters = 0;
};

std::string Row(const char* name, std::size_t value)
{
    return std::string(name) + ": " + std::to_string(value) + "\n";
}

int RunStats(const std::vector<std::string>& args)
{
    CliOptions options(StatsCommand, args, {});
    if (!options.Ok())
        return options.Status();
    if (options.Operands().size() != 1)
        return CliUsageError(StatsCommand, "give one file");
    const wxString file = CliFileName(options.Operands().front());
    return CliReportFailure(file, [&] {
        Counter counter;
        const NotesFileFacts facts = NotesFileReader::Read(file, counter);
        // The counts are printed before the damage is looked at, so a damaged file shows what was
        // read and still ends with 2. If Read raises an error instead, control leaves here and no
        // counts appear.
        CliPrint(Row("nodes", counter.nodes) + Row("depth", counter.levels) +
                 Row("notes", counter.notes) + Row("characters", counter.characters));
        if (facts.recovered)
            return CliFail(file, "damaged, counted what could be read: " + facts.problem);
        return static_cast<int>(CliOk);
    });
}
} // namespace

const CliCommand StatsCommand{
    "stats", "count the nodes, levels and note characters of a notes file",
    "Usage: arvelo-cli stats FILE\n"
    "Prints, one per line, as the node information counts them:\n"
    "  nodes       every node of the tree\n"
    "  depth       the number of levels (1: top-level nodes only)\n"
    "  notes       the nodes whose note is not empty\n"
    "  characters  the characters of all notes together\n"
    "Exit status: 0 the file read whole, 2 it could not be read or is damaged\n"
    "(then the counts are of the part that could be read).\n",
    RunStats};
