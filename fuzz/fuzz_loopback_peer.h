// A peer on 127.0.0.1 for the network fuzz targets: it takes one connection, sends the bytes it
// was given, stops sending, reads what the client says until the client closes, and ends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

class fuzz_loopback_peer {
public:
    explicit fuzz_loopback_peer(std::string bytes) : m_bytes(std::move(bytes))
    {
        // Binding to port 0 lets the system pick a free port, which getsockname reads back.
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 1);
        socklen_t size = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size);
        m_port = ntohs(a.sin_port);
        // The port is known before the thread starts, so port() can be called as soon as
        // construction ends.
        m_thread = std::thread([this] { serve(); });
    }
    // The join lasts only as long as serve, which each 5-second poll keeps bounded.
    ~fuzz_loopback_peer()
    {
        m_thread.join();
        ::close(m_listener);
    }
    unsigned short port() const { return m_port; }

private:
    void serve()
    {
        pollfd p{m_listener, POLLIN, 0};
        // Without a connection within 5 seconds the peer ends without sending.
        if (::poll(&p, 1, 5000) <= 0) return;
        int s = ::accept(m_listener, nullptr, nullptr);
        if (s < 0) return;
        size_t done = 0;
        while (done < m_bytes.size()) {
            // MSG_NOSIGNAL turns a closed client into an error return rather than SIGPIPE; the
            // loop resends what a partial send left.
            ssize_t n = ::send(s, m_bytes.data() + done, m_bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::shutdown(s, SHUT_WR);
        char buf[4096];
        // Reads until the client closes or stays silent for 5 seconds.
        for (;;) {
            pollfd q{s, POLLIN, 0};
            if (::poll(&q, 1, 5000) <= 0) break;
            if (::recv(s, buf, sizeof buf, 0) <= 0) break;
        }
        ::close(s);
    }

    std::string m_bytes;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
};
