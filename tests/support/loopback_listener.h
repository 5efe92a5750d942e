#pragma once

// A server on the loopback address, answering every connection with a notes
// document: a program that took a file name for a URL and fetched it would
// read that document, and the listener would count the connection.

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class LoopbackListener
{
public:
    LoopbackListener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || pipe2(m_wake, O_CLOEXEC) != 0 ||
            bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 8) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackListener()
    {
        Stop();
        for (int fd : {m_fd, m_wake[0], m_wake[1]})
            if (fd >= 0)
                close(fd);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    /// 0 when no listener could be set up.
    int Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

    /// Stops answering; how many connections came, answered or still waiting.
    int Stop()
    {
        if (m_thread.joinable())
        {
            (void)!write(m_wake[1], "", 1);
            m_thread.join();
        }
        while (Answer())
            continue;
        return m_connections;
    }

private:
    void Serve()
    {
        pollfd waiting[] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        while (poll(waiting, 2, -1) >= 0 && !(waiting[1].revents & POLLIN))
            Answer();
    }

    // Takes one waiting connection, if there is one, and answers it.
    bool Answer()
    {
        static const char answer[] = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n"
                                     "<ARVr><fetched/><from/><the/><network/></ARVr>\n";
        const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return false;
        ++m_connections;
        (void)!write(client, answer, sizeof answer - 1);
        close(client);
        return true;
    }

    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    int m_connections = 0;
    std::thread m_thread;
};
