// The real program asked for its help or version, or given a command line it
// does not know: it answers on the right stream with the right exit status
// and ends by itself, without a window to keep it running.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Only a program that hangs meets this; a sanitizer build starts slowly.
constexpr auto Deadline = std::chrono::seconds(120);

struct Ended
{
    int status = -1; // the exit status; -1 when it did not exit on its own
    std::string out;
    std::string err;
};

/// Runs the program with `args` until it ends, reading both its streams.
Ended RunProgram(const std::vector<std::string>& args)
{
    Ended ended;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return ended;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(ARVELO_PROGRAM)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool started =
        posix_spawn(&pid, ARVELO_PROGRAM, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    pollfd streams[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[] = {&ended.out, &ended.err};
    const auto deadline = std::chrono::steady_clock::now() + Deadline;
    int open = started ? 2 : 0;
    while (open > 0 && std::chrono::steady_clock::now() < deadline)
    {
        if (poll(streams, 2, 1000) <= 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0)
                texts[i]->append(buffer, static_cast<size_t>(got));
            else
            {
                streams[i].fd = -1;
                --open;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (!started)
        return ended;
    if (open > 0)
    {
        ADD_FAILURE() << "the program did not end by itself";
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (open == 0 && WIFEXITED(status))
        ended.status = WEXITSTATUS(status);
    return ended;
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
