/*
 * Copies one notes file by reading it into a document and writing that document out again, with
 * the target's extension choosing the file type. RunConvert checks the operands and refuses a
 * target that collides with the source before anything is read. Convert then runs inside a guard
 * that pins failures on the input, and wraps the write in a second guard, so that the message
 * names the file that caused the trouble.
 */
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "storage/file_type.h"
#include "storage/notes_file_reader.h"
#include "storage/notes_file_writer.h"

namespace
{
int Convert(const wxString& in, const wxString& out)
{
    ParsedNotes notes = NotesFileReader::Read(in);
    if (notes.recovered)
        return CliFail(in, "damaged, nothing written: " + notes.problem);
    // The copy is no more readable than what it copies, nor than what it replaces.
    const int mode = CliModeOf(in);
    std::vector<NotesFileWriter::Cleaned> cleaned;
    // The caller's guard would blame in for a failed write; this inner one names out. cleaned
    // lives outside the lambda because it is looked at after the guard returns.
    const int written = CliReportFailure(out, [&] {
        cleaned = NotesFileWriter::Write(notes.document, out, CliFileType(out), mode, mode);
        return static_cast<int>(CliOk);
    });
    if (written != CliOk)
        return written;
    // The copy is written by now, so CliFail serves only to print: its CliError is dropped and the
    // status stays 0.
    if (notes.foreign != 0)
        CliFail(in, "held content beyond the notes (attributes, comments, ...) that " + out +
                        " does not keep");
    if (!cleaned.empty())
        CliFail(in, "held characters that XML cannot carry; " + out + " leaves them out");
    return CliOk;
}

int RunConvert(const std::vector<std::string>& args)
{
    CliOptions options(ConvertCommand, args, {});
    if (!options.Ok())
        return options.Status();
    if (options.Operands().size() != 2)
        return CliUsageError(ConvertCommand, "give the file to read and the file to write");
    const wxString in = CliFileName(options.Operands()[0]);
    const wxString out = CliFileName(options.Operands()[1]);
    if (CliRefusesOutput(out, in))
        return CliError;
    return CliReportFailure(in, [&] { return Convert(in, out); });
}
} // namespace

const CliCommand ConvertCommand{
    "convert", "copy a notes file, plain or gzip-compressed",
    "Usage: arvelo-cli convert IN OUT\n"
    "Reads the notes file IN and writes its tree to OUT as the program saves:\n"
    "gzip-compressed when OUT ends in .gz or .Z, plain XML otherwise. OUT is\n"
    "written under a temporary name and put in place only when complete, and\n"
    "is made no more readable than IN. IN is never written to: OUT may not be\n"
    "IN, and a damaged IN is refused.\n"
    "Exit status: 0 written, 2 not written (the reason on standard error).\n",
    RunConvert};
