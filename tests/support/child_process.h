#pragma once

// A program run to its end as a child process, its output and status kept.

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

// Only a program that hangs meets this; a sanitizer build starts slowly.
inline constexpr auto ChildDeadline = std::chrono::seconds(120);

struct Ended
{
    int status = -1; // the exit status; -1 when it did not exit on its own
    std::string out;
    std::string err;
};

/// The arguments as one line, to say which run a failure comes from.
inline std::string ShownArgs(const std::vector<std::string>& args)
{
    std::string shown;
    for (const std::string& arg : args)
        shown += arg + " ";
    return shown;
}

/// Runs program with args until it ends, reading both its streams.
inline Ended RunChild(const char* program, const std::vector<std::string>& args)
{
    Ended ended;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return ended;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    pollfd streams[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[] = {&ended.out, &ended.err};
    const auto deadline = std::chrono::steady_clock::now() + ChildDeadline;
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
