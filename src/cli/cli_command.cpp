#include "cli/cli_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <sys/stat.h>

#include <wx/arrstr.h>

#include "storage/exception.h"
#include "storage/file_type.h"
#include "storage/output_check.h"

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

// A record names the file either first ("FILE:3: reason") or on a line of its
// own below the reason ("Reason.\nFILE: why", "Reason\nFILE, line 2, column 5"):
// a terminal gets the file once, first, and the reason after it.
wxString Described(const wxString& file, const wxString& message)
{
    // What follows the file's name on a line that begins with it, else false.
    const auto named = [&](const wxString& line, wxString& rest) {
        return !file.empty() && line.StartsWith(file, &rest) &&
               (rest.empty() || rest[0] == ':' || rest[0] == ',');
    };
    wxString rest;
    if (named(message, rest) && !rest.empty() && rest[0] == ':')
        return OneLine(message);
    wxString reason;
    bool found = false;
    for (wxString line : wxSplit(message, '\n', '\0'))
    {
        line.Trim();
        if (!found && named(line, rest))
        {
            found = true;
            const wxString detail =
                rest.Mid(std::min(rest.find_first_not_of(":, "), rest.length()));
            if (reason.empty())
                reason = detail;
            else if (!detail.empty())
                reason = (reason.EndsWith(".") ? reason.Left(reason.length() - 1) : reason) + " (" +
                         detail + ")";
        }
        else if (!line.empty())
            reason += (reason.empty() ? "" : " ") + line;
    }
    return file + ": " + reason;
}

// A line break in a name would break the one line: control characters are
// shown escaped.
wxString ShownName(const wxString& file)
{
    wxString shown;
    for (const wxUniChar c : file)
    {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (c < 0x20 || c == 0x7f)
            shown += wxString::Format("\\x%02x", static_cast<unsigned>(c.GetValue()));
        else
            shown += c;
    }
    return shown;
}

int NotEnoughMemory(const wxString& file)
{
    try
    {
        return CliFail(file, "not enough memory");
    }
    catch (const std::bad_alloc&)
    {
        // Not even the line with the file's name fits.
        std::fputs("arvelo-cli: not enough memory\n", stderr);
        return CliError;
    }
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

int CliModeOf(const wxString& file)
{
    struct stat info;
    return stat(file.fn_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : 0600;
}

void CliPrint(const wxString& text)
{
    Write(stdout, text);
}

int CliFail(const wxString& file, const wxString& reason)
{
    const wxString shown = ShownName(file);
    wxString text = reason;
    if (shown != file)
        text.Replace(file, shown);
    Write(stderr, "arvelo-cli: " + (file.empty() ? OneLine(text) : Described(shown, text)) + "\n");
    return CliError;
}

int CliReportFailure(const wxString& file, const std::function<int()>& body)
{
    try
    {
        return body();
    }
    catch (ArveloException* raised)
    {
        const std::unique_ptr<ArveloException> error(raised);
        return error->IsOutOfMemory() ? NotEnoughMemory(file) : CliFail(file, error->GetMessage());
    }
    catch (const std::bad_alloc&)
    {
        return NotEnoughMemory(file);
    }
}

bool CliRefusesOutput(const wxString& out, const wxString& in)
{
    const wxString clash = OutputCheck::Clash(out, in);
    if (clash.empty())
        return false;
    CliFail(out, clash + "; nothing was written");
    return true;
}

int CliUsageError(const CliCommand& command, const wxString& problem)
{
    Write(stderr, "arvelo-cli " + wxString(command.name) + ": " + problem + "\n" + command.usage +
                      "Try 'arvelo-cli " + command.name + " --help'.\n");
    return CliError;
}
