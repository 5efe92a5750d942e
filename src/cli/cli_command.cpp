#include "cli/cli_command.h"

#include <cstdio>
#include <memory>

#include "storage/exception.h"
#include "storage/file_type.h"

namespace
{
void Write(std::FILE* stream, const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::fwrite(utf8.data(), 1, utf8.length(), stream);
}

// The record's lines are for a message box; a terminal gets them on one line.
wxString OneLine(wxString text)
{
    text.Trim();
    text.Replace("\n", " ");
    return text;
}
} // namespace

wxString CliFileName(const std::string& argument)
{
    const wxString name(argument.c_str(), *wxConvFileName);
    // Bytes the locale cannot read are still a file name: keep them as Latin-1
    // rather than lose the name.
    return name.empty() && !argument.empty() ? wxString(argument.c_str(), wxConvISO8859_1) : name;
}

int CliFileType(const wxString& name)
{
    auto endsWith = [&](const char* suffix) {
        return name.length() > wxStrlen(suffix) && name.EndsWith(suffix);
    };
    return endsWith(".gz") ? FileTypeGzip : endsWith(".Z") ? FileTypeCompress : FileTypePlain;
}

void CliPrint(const wxString& text)
{
    Write(stdout, text);
}

int CliFail(const wxString& file, const wxString& reason)
{
    Write(stderr, "arvelo-cli: " + file + ": " + OneLine(reason) + "\n");
    return CliError;
}

int CliFail(const wxString& file, ArveloException* raised)
{
    const std::unique_ptr<ArveloException> error(raised);
    return CliFail(file, error->GetMessage());
}

int CliUsageError(const CliCommand& command, const wxString& problem)
{
    Write(stderr, "arvelo-cli " + wxString(command.name) + ": " + problem + "\n" + command.usage +
                      "Try 'arvelo-cli " + command.name + " --help'.\n");
    return CliError;
}
