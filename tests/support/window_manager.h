#pragma once

// A window manager on the test's own display, for what only shows under one.

#include <cstdlib>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

inline bool WindowManagerRuns()
{
    return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") ==
           0;
}

/// Starts openbox on this test's display, with its own settings file or the
/// given one; 0 when it does not come up. Nothing may open a window before:
/// the toolkit checks for a manager only every few seconds.
inline pid_t StartWindowManager(const char* config = nullptr)
{
    pid_t pid = 0;
    char program[] = "openbox";
    char option[] = "--sm-disable";
    char configOption[] = "--config-file";
    char* argv[] = {program, option, config ? configOption : nullptr, const_cast<char*>(config),
                    nullptr};
    // Holding none of this process's pipes, it cannot keep a reader waiting.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int started = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return 0;
    for (int i = 0; i < 100 && !WindowManagerRuns(); ++i)
        usleep(50000);
    return WindowManagerRuns() ? pid : 0;
}

inline void StopWindowManager(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
