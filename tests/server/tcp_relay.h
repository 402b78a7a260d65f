#pragma once
// A loopback relay between one client and a server that can be frozen: while frozen it forwards
// nothing either way but keeps both connections open, as a stalled network does. A replica
// linked through it stays "linked" to its primary while falling behind.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "service_test_support.h"

namespace tf::server::testing {

class TcpRelay {
public:
    explicit TcpRelay(int targetPort) : target_(targetPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 4) != 0)
            throw std::runtime_error("the relay cannot listen");
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~TcpRelay() {
        stop_ = true;
        thread_.join();
        for (int fd : {listener_, client_, server_})
            if (fd >= 0) ::close(fd);
    }
    int port() const { return port_; }
    // Returns once the relay forwards nothing more.
    void freeze() {
        frozen_ = true;
        while (!seenFrozen_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void run() {
        while (!stop_) {
            const bool frozen = frozen_;
            seenFrozen_ = frozen;
            pollfd fds[3] = {{listener_, POLLIN, 0},
                             {client_, short(frozen ? 0 : POLLIN), 0},
                             {server_, short(frozen ? 0 : POLLIN), 0}};
            if (::poll(fds, 3, 20) <= 0) continue;
            if (fds[0].revents & POLLIN) accept();
            if (client_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) forward(client_, server_);
            if (server_ >= 0 && (fds[2].revents & (POLLIN | POLLHUP))) forward(server_, client_);
        }
    }
    // One client at a time: a new one (the replica reconnecting) replaces the last.
    void accept() {
        const int c = ::accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(std::uint16_t(target_));
        if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(c);
            if (s >= 0) ::close(s);
            return;
        }
        for (int fd : {client_, server_})
            if (fd >= 0) ::close(fd);
        client_ = c;
        server_ = s;
    }
    void forward(int from, int to) {
        char buf[16384];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0) {
            ::close(client_);
            ::close(server_);
            client_ = server_ = -1;
            return;
        }
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = ::send(to, buf + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (w <= 0) return;
            sent += w;
        }
    }

    int target_;
    int listener_ = -1, client_ = -1, server_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false}, frozen_{false}, seenFrozen_{false};
    std::thread thread_;
};

}  // namespace tf::server::testing
