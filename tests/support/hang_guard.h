#pragma once

// A read that waits for ever stops the whole test program: the guard ends it
// instead, with a message, so that the hang is a failure of the run.

#include <csignal>
#include <cstring>
#include <unistd.h>

class HangGuard
{
public:
    /// While one lives, what takes longer than seconds ends the process with
    /// what, told on standard error. Only a hang meets the default.
    explicit HangGuard(const char* what, unsigned seconds = 120)
    {
        Message() = what;
        struct sigaction action = {};
        action.sa_handler = OnAlarm;
        sigaction(SIGALRM, &action, &m_previous);
        alarm(seconds);
    }
    ~HangGuard()
    {
        alarm(0);
        sigaction(SIGALRM, &m_previous, nullptr);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    static const char*& Message()
    {
        static const char* message = "";
        return message;
    }
    static void OnAlarm(int)
    {
        static const char hung[] = "\nhung, and ended by the test: ";
        const char* what = Message();
        (void)!write(STDERR_FILENO, hung, sizeof hung - 1);
        (void)!write(STDERR_FILENO, what, std::strlen(what));
        (void)!write(STDERR_FILENO, "\n", 1);
        _exit(3);
    }

    struct sigaction m_previous = {};
};
