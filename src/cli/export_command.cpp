/*
 * Writes the tree of a notes file, or one branch of it, in a chosen exchange format to standard
 * output or to a target. RunExport first pulls the options that carry values out of a copy of the
 * arguments, then lets CliOptions judge what is left, and settles format, operand and target
 * before the file is opened. Export reads the document, narrows it to the branch when a node path
 * is given, and hands it to TreeExchange.
 */
#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "storage/exception.h"
#include "storage/notes_file_reader.h"
#include "storage/text_sink.h"
#include "storage/tree_exchange.h"
#include "storage/utf8.h"

namespace
{
/// Takes "option VALUE" out of args; false when the option came without a value.
bool TakeValue(std::vector<std::string>& args, const std::string& option, std::string& value)
{
    // True also covers an option that is not there: value then keeps what the caller put in it.
    // Only the first occurrence is taken, so a repeated option stays in args for CliOptions to
    // judge.
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // Words after "--" are operands even when they look like the option, so the search ends
        // here.
        if (args[i] == "--")
            return true;
        if (args[i] != option)
            continue;
        if (i + 1 == args.size())
            return false;
        value = args[i + 1];
        // Option and value go together, or the value would later count as an operand: {"--to",
        // "html", "a.gz"} becomes {"a.gz"}.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return true;
    }
    return true;
}

/// The index of the node whose labels from the top are path ("A / B"), or
/// the document's size when there is none.
std::size_t NodeAt(const NotesDocument& document, const std::string& path)
{
    std::vector<std::string> labels;
    for (std::size_t start = 0;;)
    {
        const std::size_t end = path.find(" / ", start);
        // On the last label end is npos, and npos - start is still long enough for substr to take
        // the rest. "A / B" gives {"A", "B"}, the second starting at 1 + 3 = 4.
        labels.push_back(path.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 3;
    }
    std::size_t found = document.Size();
    std::size_t index = 0;
    std::size_t matched = 0; // labels matched by the nodes above the one looked at
    bool over = false;
    // Nodes come in tree order with their depth, so one pass will do. For "A / B" over A (depth
    // 0), X (1), B (1): A raises matched to 1, X sits at the right depth with the wrong label, and
    // B completes the path at index 2.
    document.ForEach([&](std::size_t depth, const wxString& label, const NoteText*) {
        const std::size_t at = index++;
        // A node shallower than matched lies outside the branch matched so far, and so does what
        // follows it. over makes the rest of the walk do nothing, since ForEach is not stopped
        // from here.
        if (over || depth < matched)
        {
            over = true;
            return;
        }
        // A deeper node than matched sits below a sibling whose label did not fit, so its own
        // label does not count.
        if (depth > matched || ToUtf8(label) != labels[matched])
            return;
        if (++matched == labels.size())
        {
            found = at;
            over = true;
        }
    });
    return found;
}

int Export(const wxString& file, TreeExchange::Format format, const std::string& node,
           const wxString& out)
{
    ParsedNotes notes = NotesFileReader::ReadForExport(file);
    if (notes.recovered)
        return CliFail(file, "damaged, nothing exported: " + notes.problem);
    NotesDocument document = std::move(notes.document);
    wxString title = file.AfterLast('/');
    if (!node.empty())
    {
        const std::size_t index = NodeAt(document, node);
        if (index == document.Size())
            return CliFail(file, "no node " + wxString::FromUTF8(node));
        // The index belongs to the whole document, so the label must be fetched before document is
        // replaced by the branch.
        title = document.Label(index);
        document = TreeExchange::Branch(document, index);
    }
    if (!out.empty())
        return CliReportFailure(out, [&] {
            // The mask keeps at most the owner's read and write bits: a file with 0644 gives 0600,
            // one with 0440 gives 0400.
            TreeExchange::Export(document, format, out, title, CliModeOf(file) & 0600);
            return static_cast<int>(CliOk);
        });
    TextSink sink([](std::string_view bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    });
    TreeExchange::ExportTo(document, format, title, sink);
    // stdio may hold bytes back, so a failed write can show up only at the flush. Both are checked
    // before success is reported.
    if (!sink.Finish() || std::fflush(stdout) != 0)
        return CliFail("standard output", SystemErrorText(errno));
    return CliOk;
}

int RunExport(const std::vector<std::string>& given)
{
    // CliOptions has no notion of an option with a value, so these three must be gone from the
    // list before it is built.
    std::vector<std::string> args = given;
    std::string to, node, out;
    const bool valued = TakeValue(args, "--to", to) && TakeValue(args, "--node", node) &&
                        TakeValue(args, "-o", out);
    if (!valued)
        return CliUsageError(ExportCommand, "--to, --node and -o each take a value");
    CliOptions options(ExportCommand, args, {});
    if (!options.Ok())
        return options.Status();
    TreeExchange::Format format;
    if (!TreeExchange::FormatNamed(wxString::FromUTF8(to), format))
        return CliUsageError(ExportCommand, "--to takes markdown, text, html, opml or folder");
    if (options.Operands().size() != 1)
        return CliUsageError(ExportCommand, "give one notes file");
    if (format == TreeExchange::Folder && out.empty())
        return CliUsageError(ExportCommand, "a folder needs -o FOLDER");
    const wxString file = CliFileName(options.Operands()[0]);
    const wxString target = out.empty() ? wxString() : CliFileName(out);
    if (!target.empty() && CliRefusesOutput(target, file))
        return CliError;
    return CliReportFailure(file, [&] { return Export(file, format, node, target); });
}
} // namespace

const CliCommand ExportCommand{
    "export", "write a notes file's tree as Markdown, text, HTML, OPML or a folder",
    "Usage: arvelo-cli export --to markdown|text|html|opml|folder [--node \"Label / Child\"]\n"
    "                         FILE [-o OUT]\n"
    "Writes the tree of the notes file FILE, or with --node only that node and\n"
    "the nodes below it, in the format --to names:\n"
    "  markdown  a heading per node, its note below; reads back as the same tree\n"
    "  text      an indented outline, one tab per level, notes after \"| \"\n"
    "  html      one page with a table of contents and nested sections\n"
    "  opml      an OPML 2.0 outline for other outliners: the label as text, the\n"
    "            note as _note; reads back as the same tree\n"
    "  folder    a .md file per node, a folder per branch, an index of the order\n"
    "To standard output, or to the file OUT (made readable by you alone) with -o;\n"
    "a folder needs -o and an OUT that is empty or not there yet. FILE is never\n"
    "written to (OUT may not be FILE, nor a folder that holds it), and a damaged\n"
    "FILE is refused.\n"
    "Exit status: 0 written, 2 not written (the reason on standard error).\n",
    RunExport};
