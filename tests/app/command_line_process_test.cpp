// The real program asked for its help or version, or given a command line it
// does not know: it answers on the right stream with the right exit status
// and ends by itself, without a window to keep it running.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"

namespace
{
Ended RunProgram(const std::vector<std::string>& args)
{
    return RunChild(ARVELO_PROGRAM, args);
}
} // namespace

TEST(CommandLineAnswers, HelpVersionAndMistakesEndWithoutAWindow)
{
    const std::string usage = "Usage: arvelo [-h] [--version] [FILE]";
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string outHas; // empty: nothing on standard output
        std::string errHas; // empty: nothing on standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--version"}, 0, "Arvelo " ARVELO_VERSION "\n", ""},
        {{"--no-such-option"}, 2, "", "Unknown long option 'no-such-option'"},
        {{"-x"}, 2, "", "Unknown option 'x'"},
        {{"one.xml", "two.xml"}, 2, "", "Unexpected parameter 'two.xml'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args[0]);
        const Ended ended = RunProgram(c.args);
        EXPECT_EQ(ended.status, c.status);
        if (c.outHas.empty())
            EXPECT_EQ(ended.out, "");
        else
            EXPECT_NE(ended.out.find(c.outHas), std::string::npos) << ended.out;
        if (c.errHas.empty())
            EXPECT_EQ(ended.err, "");
        else
        {
            EXPECT_NE(ended.err.find(c.errHas), std::string::npos) << ended.err;
            EXPECT_NE(ended.err.find(usage), std::string::npos) << ended.err;
        }
    }
}
