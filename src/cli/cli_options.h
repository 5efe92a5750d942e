#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

struct CliCommand;

/// A command's arguments split into the options it knows and its operands.
/// --help prints the command's usage; "--" ends the options; short options
/// may be joined ("-iw").
class CliOptions
{
public:
    CliOptions(const CliCommand& command, const std::vector<std::string>& args,
               std::initializer_list<const char*> known);

    /// False when the command should stop at once with Status(): after
    /// --help (0) or a wrong option (2, told on standard error).
    bool Ok() const { return m_ok; }
    int Status() const { return m_status; }

    bool Has(const std::string& option) const { return m_given.count(option) > 0; }
    const std::vector<std::string>& Operands() const { return m_operands; }

private:
    bool Take(const std::string& arg, const CliCommand& command);

    std::set<std::string> m_known;
    std::set<std::string> m_given;
    std::vector<std::string> m_operands;
    bool m_ok = true;
    int m_status = 0;
};
