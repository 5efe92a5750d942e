/*
 * Turns a text outline, another program's document or a folder into a notes file. RunImport takes
 * -o and its value out of a copy of the arguments, checks what remains, and refuses a target that
 * collides with the input before reading. TreeExchange::Import builds the document along with
 * notices about it, and NotesFileWriter writes it in the type the target's extension chooses. Two
 * nested guards keep failures of reading and of writing apart.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "storage/file_type.h"
#include "storage/notes_document.h"
#include "storage/notes_file_writer.h"
#include "storage/tree_exchange.h"

namespace
{
int RunImport(const std::vector<std::string>& given)
{
    std::vector<std::string> args = given;
    std::string out;
    const auto o = std::find(args.begin(), args.end(), "-o");
    // An -o in last place has no value and is left in args, where CliOptions meets it as an option
    // it was not told of.
    if (o != args.end() && o + 1 != args.end())
    {
        // The value is copied before the erase, which makes o and the iterators after it invalid.
        out = *(o + 1);
        args.erase(o, o + 2);
    }
    CliOptions options(ImportCommand, args, {});
    if (!options.Ok())
        return options.Status();
    if (options.Operands().size() != 1 || out.empty())
        return CliUsageError(ImportCommand, "give the file or folder to read and -o OUT");
    const wxString in = CliFileName(options.Operands()[0]);
    const wxString target = CliFileName(out);
    if (CliRefusesOutput(target, in))
        return CliError;
    // What Import raises is told as a failure of in; the inner guard around Write names target
    // instead.
    return CliReportFailure(in, [&] {
        TreeExchange::Imported imported = TreeExchange::Import(in);
        // Notices are printed through CliFail, but its result is dropped: an import with notices
        // can still end with 0.
        for (const wxString& notice : imported.notices)
            CliFail(in, notice);
        const NotesDocument document = std::move(imported.document);
        // Readable by the user alone, and never more than what it was made of.
        const int mode = CliModeOf(in) & 0600;
        std::vector<NotesFileWriter::Cleaned> cleaned;
        const int written = CliReportFailure(target, [&] {
            cleaned = NotesFileWriter::Write(document, target, CliFileType(target), mode, mode);
            return static_cast<int>(CliOk);
        });
        // When the write raised an error the assignment never happened, so cleaned is still empty
        // and this message is not added to the failure already told.
        if (!cleaned.empty())
            CliFail(in, "held characters that XML cannot carry; " + target + " leaves them out");
        return written;
    });
}
} // namespace

const CliCommand ImportCommand{
    "import",
    "make a notes file of Markdown, an indented or OPML outline, a CherryTree document, a "
    "Zim notebook or a folder",
    "Usage: arvelo-cli import FILE.md|FILE.txt|FILE.taskpaper|FILE.opml|FILE.ctd|FOLDER -o OUT\n"
    "Reads Markdown (.md, .markdown, .mdown, .mkd or any other name: a node per\n"
    "heading; UTF-8, UTF-16 after a byte order mark, or else Windows-1252, told\n"
    "on standard error with the first line that is not UTF-8), an indented text\n"
    "outline (.txt: tabs or spaces, list markers left out), a TaskPaper file\n"
    "(.taskpaper), an OPML outline (.opml: each outline's text a label, its\n"
    "_note the note), a CherryTree document (.ctd: each node's text as plain\n"
    "text, code boxes and tables as their text; images and attached files left\n"
    "out, each told on standard error), a Zim notebook (a FOLDER holding\n"
    "notebook.zim: each page a node, its text as written less Zim's header, its\n"
    "sub-pages its children; files that are no page told and left out) or a\n"
    "folder of .md and .txt files, as arvelo-cli export writes them or from\n"
    "elsewhere, and writes the tree as the notes file OUT: gzip-compressed when OUT\n"
    "ends in .gz or .Z, plain XML otherwise, readable by you alone. OUT is put in\n"
    "place only when complete; nothing is written when the input is not text or\n"
    "is a damaged outline (the file and line on standard error), nor when OUT is\n"
    "the input or lies inside the FOLDER read, under any name (a link, a hard\n"
    "link). A folder's files and folders that its index does not name are read\n"
    "after the nodes it names, each told on standard error, as is each entry of\n"
    "the index that is not there and each link or named pipe that stands where a\n"
    "note could, which is left out; links are never followed.\n"
    "Exit status: 0 written, 2 not written (the reason on standard error).\n",
    RunImport};
