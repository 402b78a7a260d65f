#include "http/request_log.h"

namespace tf::server {

std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (out.size() >= 200) {
            out += "...";
            break;
        }
        out += (c >= 0x21 && c <= 0x7E) ? c : '?';
    }
    return out.empty() ? "-" : out;
}

void RequestLog::write(const LoggedRequest& r) {
    if (!out_) return;
    std::string line = printable(r.method) + " " + printable(r.path) + " " + std::to_string(r.status) + " " +
                       std::to_string(r.microseconds) + "us\n";
    std::lock_guard lock(mutex_);
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

}  // namespace tf::server
