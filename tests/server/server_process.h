/*
 * Starts the server binary as a child process and gives a test its port, an HTTP client and its
 * memory use. The constructor builds the arguments, reads the child's first output line and takes
 * the port from it; client() and rssKiB() then work on that child. Answers and transport failures
 * both become a Reply through toReply.
 */
#pragma once
// A real tilefall-server process on a free loopback port, with its log captured.
#include <httplib.h>

#include <algorithm>

#include "service_test_support.h"

namespace tf::server::testing {

class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extra = {}, std::string store = "") {
        if (store.empty()) store = "sqlite:" + dir_.file("server.sqlite");
        std::vector<std::string> argv{TILEFALL_SERVER_BINARY, "--listen", "127.0.0.1:0", "--store", store};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // These servers take whatever values a test sends; the gold pace has tests of its own.
        if (std::find(extra.begin(), extra.end(), "--gold-pace") == extra.end())
            argv.insert(argv.end(), {"--gold-pace", "off"});
        child_ = std::make_unique<Child>(argv);
        firstLine_ = child_->firstLine();
        const std::string prefix = "listening on 127.0.0.1:";
        // Port 0 in --listen lets the system pick one, so the real port comes from this line; any
        // other text leaves port_ at 0 and can be read through firstLine().
        if (firstLine_.rfind(prefix, 0) == 0 && firstLine_.size() > prefix.size() &&
            firstLine_.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            port_ = std::stoi(firstLine_.substr(prefix.size()));
    }
    int port() const { return port_; }
    const std::string& firstLine() const { return firstLine_; }
    Child& child() { return *child_; }
    std::unique_ptr<httplib::Client> client() {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
        c->set_connection_timeout(5, 0);
        c->set_read_timeout(5, 0);
        c->set_keep_alive(true);  // one connection: the log lines come in request order
        c->set_tcp_nodelay(true);
        return c;
    }
    long rssKiB() {
        std::ifstream in("/proc/" + std::to_string(child_->pid()) + "/status");
        // std::stol skips the blanks after "VmRSS:" and stops at the unit; -1 means no such line
        // was read.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }

private:
    TempDir dir_;
    std::unique_ptr<Child> child_;
    std::string firstLine_;
    int port_ = 0;
};

// A failed request has no response to dereference, so it becomes status 0.
inline Reply toReply(const httplib::Result& r) {
    if (!r) return Reply{0, json(), "no answer: " + httplib::to_string(r.error())};
    return toReply(r->status, r->body);
}

}  // namespace tf::server::testing
