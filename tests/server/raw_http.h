#pragma once
// A loopback socket that speaks HTTP/1.1 by hand: for the clients an ordinary HTTP client will
// not be (pipelining, half-closing, trickling, lying about lengths).
#include <netinet/tcp.h>
#include <poll.h>

#include "service_test_support.h"

namespace tf::server::testing {

struct RawAnswer {
    int status = 0;
    std::string head;  // status line and header fields
    std::string body;
};

class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // False once the peer has gone (reset or closed under us).
    bool send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

    // The next answer, or status 0 if the connection ends (or the wait runs out) before one is
    // complete. Bodies are read by Content-Length; the server sends no other kind.
    RawAnswer answer(double seconds = 10) {
        const auto until = deadline(seconds);
        for (;;) {
            if (auto end = pending_.find("\r\n\r\n"); end != std::string::npos) {
                RawAnswer a;
                a.head = pending_.substr(0, end);
                const size_t length = contentLength(a.head);
                if (pending_.size() >= end + 4 + length) {
                    a.body = pending_.substr(end + 4, length);
                    pending_.erase(0, end + 4 + length);
                    if (a.head.rfind("HTTP/1.", 0) == 0 && a.head.size() >= 12)
                        a.status = std::atoi(a.head.c_str() + 9);
                    return a;
                }
            }
            if (!receive(until)) return {};
        }
    }

    // True when the server closes (or resets) the connection within the wait; what it still
    // sends before that is read and dropped.
    bool closedByServer(double seconds = 30) {
        const auto until = deadline(seconds);
        while (receive(until)) pending_.clear();
        return ended_;
    }

    int fd() const { return fd_; }

private:
    static std::chrono::steady_clock::time_point deadline(double seconds) {
        return std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds));
    }
    static size_t contentLength(const std::string& head) {
        std::string lower = head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
    }
    // Appends what arrives before the deadline; false when nothing more will (closed, reset or
    // out of time: ended_ tells which).
    bool receive(std::chrono::steady_clock::time_point until) {
        if (ended_) return false;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) continue;
            char buf[16384];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                ended_ = true;
                return false;
            }
            pending_.append(buf, static_cast<size_t>(n));
            return true;
        }
    }

    int fd_ = -1;
    bool connected_ = false;
    bool ended_ = false;
    std::string pending_;
};

inline std::string rawRequest(const std::string& method, const std::string& target,
                              const std::string& body = "", const std::string& extraFields = "") {
    std::string r = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraFields;
    if (!body.empty() || method == "POST")
        r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

}  // namespace tf::server::testing
