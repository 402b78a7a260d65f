#pragma once
// One line per answered request: "METHOD /path STATUS 123us". Never a query, a header or a
// body, so never a ticket or a device identifier.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace tf::server {

struct LoggedRequest {
    std::string_view method, path;
    int status = 0;
    long long microseconds = 0;
};

class RequestLog {
public:
    explicit RequestLog(std::FILE* out) : out_(out) {}
    void write(const LoggedRequest& r);

private:
    std::FILE* out_;
    std::mutex mutex_;
};

// Methods and paths come from the caller: one printable line of bounded length.
std::string printable(std::string_view s);

}  // namespace tf::server
