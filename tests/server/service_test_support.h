#pragma once
// Shared fixtures of the service tests: a private redis-server on a free loopback port, a
// tilefall-server process, and a small JSON caller for either.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "service.h"
#include "storage.h"

namespace tf::server::testing {

using json = nlohmann::json;

inline int freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tf-service-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A child process with its stdout read into a buffer by a thread of its own.
class Child {
public:
    explicit Child(std::vector<std::string> argv) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0 && ::getenv("TF_SERVICE_TEST_STDERR") == nullptr) ::dup2(null, 2);
#if defined(__SANITIZE_ADDRESS__)
            // AddressSanitizer keeps freed memory in quarantine (256 MB by default); a small
            // one keeps memory-bound checks meaningful in the sanitizer build.
            std::string asan = ::getenv("ASAN_OPTIONS") ? ::getenv("ASAN_OPTIONS") : "";
            ::setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=16").c_str(), 1);
#endif
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            std::fprintf(stderr, "cannot run %s\n", args[0]);
            ::_exit(127);
        }
        ::close(out[1]);
        fd_ = out[0];
        reader_ = std::thread([this] {
            char buf[4096];
            for (;;) {
                ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n <= 0) break;
                std::lock_guard lock(mutex_);
                output_.append(buf, static_cast<size_t>(n));
            }
        });
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    std::string output() {
        std::lock_guard lock(mutex_);
        return output_;
    }
    // The first line, once it is there (empty if the process ends or the wait runs out first).
    std::string firstLine(double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            std::string o = output();
            if (auto nl = o.find('\n'); nl != std::string::npos) return o.substr(0, nl);
            if (exited()) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "";
    }
    bool exited() {
        if (reaped_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            status_ = status;
        }
        return reaped_;
    }
    // Sends sig and waits for the exit status (-1 if it does not end within the wait).
    int stop(int sig = SIGTERM, double seconds = 10) {
        if (!reaped_) ::kill(pid_, sig);
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!exited() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!reaped_) return -1;
        if (reader_.joinable()) reader_.join();
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::string output_;
};

// A private redis-server: no persistence, loopback only, gone when the fixture ends. A machine
// without redis-server fails here rather than skipping.
class RedisServer {
public:
    explicit RedisServer(std::vector<std::string> extra = {}) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = freeLoopbackPort();
            std::vector<std::string> argv{
                "redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1", "--save",     "",
                "--appendonly", "no",     "--protected-mode",    "yes",    "--dir",     dir_.file("")};
            argv.insert(argv.end(), extra.begin(), extra.end());
            child_ = std::make_unique<Child>(argv);
            if (waitReady()) return;
            child_.reset();
        }
        throw std::runtime_error("redis-server did not start (is the redis-server package installed?)");
    }
    ~RedisServer() {
        if (child_) child_->stop(SIGTERM, 5);
    }
    int port() const { return port_; }
    std::string address() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    void command(const std::string& cmd) {
        redisContext* c = redisConnect("127.0.0.1", port_);
        if (c && !c->err) freeReplyObject(redisCommand(c, cmd.c_str()));
        if (c) redisFree(c);
    }
    std::string info(const std::string& section) {
        std::string out;
        redisContext* c = redisConnect("127.0.0.1", port_);
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "INFO %s", section.c_str()));
            if (r && r->type == REDIS_REPLY_STRING) out.assign(r->str, r->len);
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return out;
    }
    bool waitReplicaLinked(double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (info("replication").find("master_link_status:up") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // A one-node Redis Cluster holding every hash slot: a script whose keys span two slots is
    // refused there (CROSSSLOT) just as on a real cluster.
    static std::unique_ptr<RedisServer> oneNodeCluster() {
        auto r = std::make_unique<RedisServer>(
            std::vector<std::string>{"--cluster-enabled", "yes", "--cluster-config-file", "nodes.conf"});
        r->command("CLUSTER ADDSLOTSRANGE 0 16383");
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (r->reply("CLUSTER INFO").find("cluster_state:ok") == std::string::npos) {
            if (std::chrono::steady_clock::now() > until)
                throw std::runtime_error("the cluster did not come up");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return r;
    }
    // A string or status reply, "" for any other.
    std::string reply(const std::string& cmd) {
        std::string out;
        redisContext* c = redisConnect("127.0.0.1", port_);
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, cmd.c_str()));
            if (r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS))
                out.assign(r->str, r->len);
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return out;
    }
    // SIGSTOP lands when the kernel next schedules the server, which on a busy machine can be after
    // the test's next request: wait until the process is seen stopped.
    // False if it was still not seen stopped after a long while.
    [[nodiscard]] bool pause() {
        ::kill(child_->pid(), SIGSTOP);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (processState() != 'T') {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void resume() { ::kill(child_->pid(), SIGCONT); }
    void kill() { child_->stop(SIGKILL, 5); }

private:
    // The state letter of /proc/PID/stat: the field after the name in parentheses.
    char processState() const {
        std::ifstream stat("/proc/" + std::to_string(child_->pid()) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
    }

    bool waitReady() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            if (child_->exited()) return false;
            timeval tv{0, 200000};
            redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
            bool ok = false;
            // Another test's server may have taken the same free port first; only an answer
            // from this fixture's own process counts.
            if (c && !c->err) {
                auto* r = static_cast<redisReply*>(redisCommand(c, "INFO server"));
                ok = r && r->type == REDIS_REPLY_STRING &&
                     std::string(r->str, r->len)
                             .find("process_id:" + std::to_string(child_->pid()) + "\r\n") !=
                         std::string::npos;
                if (r) freeReplyObject(r);
            }
            if (c) redisFree(c);
            if (ok) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    TempDir dir_;  // a replica's full sync lands here, not in the working folder
    int port_ = 0;
    std::unique_ptr<Child> child_;
};

struct Reply {
    int status = 0;
    json body;  // discarded if the body was not JSON; null for an empty body
    std::string raw;
};

inline Reply toReply(int status, const std::string& raw) {
    Reply r{status, raw.empty() ? json(nullptr) : json::parse(raw, nullptr, false), raw};
    return r;
}

// Calls a Service the way both the HTTP server and the game's in-process connection do.
inline Reply call(Service& s, const std::string& method, const std::string& path,
                  const std::string& body = "", const std::string& ticket = "",
                  std::multimap<std::string, std::string> query = {},
                  const std::string& address = "127.0.0.1") {
    ServiceRequest r{method, path, std::move(query), ticket.empty() ? "" : "Bearer " + ticket, body, address};
    ServiceResponse out = s.handle(r);
    return toReply(out.status, out.body);
}

inline std::string customId(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "device-%012d-test", n);
    return buf;
}

}  // namespace tf::server::testing
