#pragma once
// Shared by the tests that reach the game-backend service: naming this device's player (so that
// menu tests never meet the name panel), a client that records what the game sends, and a
// scripted loopback HTTP server that answers as a test tells it to.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "platform/core/services.h"
#include "platform/net/backend_client.h"
#include "platform/net/game_backend.h"

namespace tf::test {

// Logs this device in and gives its account a name unless it has one, through the engine's own
// client, before any scene is loaded. The main menu then opens as it does for a returning player.
inline void nameThisDevice(HeadlessRunner& r, const std::string& name = "Tester") {
    bool done = false;
    GameBackend::LoginWithCustomID(
        Device::uniqueIdentifier(), true, true,
        [&](const LoginResult& res) {
            if (res.profile && res.profile->displayName)
                done = true;
            else
                GameBackend::UpdateUserTitleDisplayName(
                    name, [&](const std::string&) { done = true; },
                    [&](const BackendError&) { done = true; });
        },
        [&](const BackendError&) { done = true; });
    for (int i = 0; i < 4 && !done; ++i) r.step();
}

// Passes every request on to the real client and keeps a copy of it.
class RecordingBackend : public BackendClient {
public:
    struct Sent {
        std::string method, path, body;
    };
    explicit RecordingBackend(std::unique_ptr<BackendClient> inner) : inner_(std::move(inner)) {}
    void setSessionTicket(std::string t) override { inner_->setSessionTicket(std::move(t)); }
    void get(std::string p, Callback done) override {
        sent.push_back({"GET", p, ""});
        inner_->get(std::move(p), std::move(done));
    }
    void post(std::string p, std::string body, Callback done) override {
        sent.push_back({"POST", p, body});
        inner_->post(std::move(p), std::move(body), std::move(done));
    }
    void deliverAnswers() override { inner_->deliverAnswers(); }
    void sceneChanged() override { inner_->sceneChanged(); }

    int count(std::string_view path) const {
        int n = 0;
        for (const Sent& s : sent) n += s.path.rfind(path, 0) == 0;
        return n;
    }
    std::vector<Sent> sent;

private:
    std::unique_ptr<BackendClient> inner_;
};

// A loopback HTTP server whose answers the test sets per path ("/v1/login"); unknown paths get
// 404. Handlers run on the server's threads.
class ScriptedServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    ScriptedServer() {
        // Stopping waits for idle kept-alive connections; a test server keeps none.
        server_.set_keep_alive_timeout(0);
        auto route = [this](const httplib::Request& req, httplib::Response& res) {
            Handler h;
            {
                std::lock_guard lock(m_);
                ++hits_[req.path];
                if (auto it = handlers_.find(req.path); it != handlers_.end()) h = it->second;
            }
            if (h)
                h(req, res);
            else
                res.status = 404;
        };
        server_.Get(".*", route);
        server_.Post(".*", route);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedServer() { stop(); }
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    void on(const std::string& path, Handler h) {
        std::lock_guard lock(m_);
        handlers_[path] = std::move(h);
    }
    // A fixed answer.
    void answer(const std::string& path, int status, std::string body) {
        on(path, [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    int hits(const std::string& path) {
        std::lock_guard lock(m_);
        return hits_[path];
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex m_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, int> hits_;
};

// A real tilefall-server on a free loopback port with a SQLite store in `folder`; its standard
// output (the first line names the port, then one line per request) is kept for the test.
class ServerProcess {
public:
    explicit ServerProcess(const std::filesystem::path& folder, std::vector<std::string> extra = {}) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        const std::string store = "sqlite:" + (folder / "server.sqlite").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
            // The game's tests set balances as they need them; the gold pace has tests of its own.
            std::vector<std::string> args{"tilefall-server", "--listen", "127.0.0.1:0", "--store", store,
                                          "--gold-pace",     "off"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(TILEFALL_SERVER_BINARY, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        fd_ = out[0];
        reader_ = std::thread([this] {
            char buf[4096];
            for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
                std::lock_guard lock(m_);
                output_.append(buf, std::size_t(n));
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port_ == 0 && std::chrono::steady_clock::now() < until) {
            const std::string o = output();
            const std::string prefix = "listening on 127.0.0.1:";
            if (auto nl = o.find('\n'); nl != std::string::npos && o.rfind(prefix, 0) == 0)
                port_ = std::stoi(o.substr(prefix.size(), nl - prefix.size()));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~ServerProcess() {
        kill();
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    // Gone at once, as a crashed or unplugged server is.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string output() {
        std::lock_guard lock(m_);
        return output_;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    int port_ = 0;
    std::thread reader_;
    std::mutex m_;
    std::string output_;
};

}  // namespace tf::test
