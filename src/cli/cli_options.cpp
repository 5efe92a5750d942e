/*
 * Sorts the arguments from left to right into operands and options, with Take checking the options
 * against the known set. It stops at --help or the first unknown option, so the caller must test
 * Ok before using the rest.
 */
#include "cli/cli_options.h"

#include "cli/cli_command.h"

CliOptions::CliOptions(const CliCommand& command, const std::vector<std::string>& args,
                       std::initializer_list<const char*> known)
    : m_known(known.begin(), known.end())
{
    bool optionsEnd = false;
    for (const std::string& arg : args)
    {
        // A lone "-" is an operand, as is whatever follows "--".
        if (optionsEnd || arg.size() < 2 || arg[0] != '-')
        {
            m_operands.push_back(arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h")
        {
            CliPrint(command.usage);
            m_ok = false;
            return;
        }
        if (!Take(arg, command))
            return;
    }
}

bool CliOptions::Take(const std::string& arg, const CliCommand& command)
{
    std::vector<std::string> options{arg};
    // "-iw" is split into "-i" and "-w"; "--all" and "-i" stay whole.
    if (arg[1] != '-' && arg.size() > 2)
    {
        options.clear();
        for (std::size_t i = 1; i < arg.size(); ++i)
            options.push_back(std::string("-") + arg[i]);
    }
    for (const std::string& option : options)
    {
        if (!m_known.count(option))
        {
            m_ok = false;
            m_status = CliUsageError(command, "unknown option " + wxString::FromUTF8(arg));
            return false;
        }
        m_given.insert(option);
    }
    return true;
}
