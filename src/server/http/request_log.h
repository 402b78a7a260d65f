#pragma once
// One line per answered request: "METHOD /path STATUS 123us", or with --log-format json an
// object of time, method, route, status, microseconds and request id. Never a query, a header
// or a body, so never a ticket, a device identifier or a searched name.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace tf::server {

struct LoggedRequest {
    std::string_view method, path;
    int status = 0;
    long long microseconds = 0;
    std::string_view requestId;
};

class RequestLog {
public:
    RequestLog(std::FILE* out, bool json) : out_(out), json_(json) {}
    void write(const LoggedRequest& r);

private:
    std::FILE* out_;
    bool json_;
    std::mutex mutex_;
};

// Ids that tell one request from every other of this process and, most likely, of any other:
// a random prefix drawn at start and a count.
class RequestIds {
public:
    RequestIds();
    std::string next();

private:
    std::string prefix_;
    std::atomic<unsigned long long> count_{0};
};

// Methods and paths come from the caller: one printable line of bounded length.
std::string printable(std::string_view s);

}  // namespace tf::server
