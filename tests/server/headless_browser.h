#pragma once
// Headless Chromium driven over its DevTools pipe (--remote-debugging-pipe: JSON messages ended by
// a NUL byte on file descriptors 3 and 4), so a test can load a page from a real server, read the
// page as the browser laid it out, see whether any script opened a dialog, and take a screenshot.
// Every wait is bounded: a browser that stops answering fails the test, it never hangs it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "service_test_support.h"

namespace tf::server::testing {

class HeadlessBrowser {
public:
    // The browser on this machine, or "" when there is none.
    static std::string find() {
        for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
            const char* path = std::getenv("PATH");
            std::string dirs = path ? path : "/usr/bin";
            for (size_t at = 0; at <= dirs.size();) {
                size_t end = dirs.find(':', at);
                if (end == std::string::npos) end = dirs.size();
                std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / name;
                if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
                at = end + 1;
            }
        }
        return "";
    }

    explicit HeadlessBrowser(const std::string& binary) {
        int toBrowser[2], fromBrowser[2];
        if (::pipe(toBrowser) != 0 || ::pipe(fromBrowser) != 0) throw std::runtime_error("pipe failed");
        const std::string profile = "--user-data-dir=" + profile_.file("profile");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);  // the browser's helpers go with it when the group is killed
            // Out of the way first, so that placing one end on 3 or 4 cannot close the other.
            int reads = ::fcntl(toBrowser[0], F_DUPFD, 10), writes = ::fcntl(fromBrowser[1], F_DUPFD, 10);
            ::dup2(reads, 3);
            ::dup2(writes, 4);
            for (int fd = 5; fd < 1024; ++fd) ::close(fd);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 1), ::dup2(null, 2);
            std::vector<std::string> argv{binary,
                                          "--headless",
                                          "--no-sandbox",
                                          "--disable-gpu",
                                          "--disable-dev-shm-usage",
                                          "--no-first-run",
                                          "--no-default-browser-check",
                                          "--disable-extensions",
                                          "--disable-background-networking",
                                          "--remote-debugging-pipe",
                                          profile,
                                          "about:blank"};
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);  // either side may get there first
        ::close(toBrowser[0]);
        ::close(fromBrowser[1]);
        out_ = toBrowser[1];
        in_ = fromBrowser[0];
        nlohmann::json target = command("Target.createTarget", {{"url", "about:blank"}});
        nlohmann::json attached =
            command("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}});
        session_ = attached["sessionId"];
        command("Page.enable", nlohmann::json::object(), true);
        command("Runtime.enable", nlohmann::json::object(), true);
    }
    ~HeadlessBrowser() {
        if (out_ >= 0) ::close(out_);
        if (in_ >= 0) ::close(in_);
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Loads `url` in a viewport of that size and waits for its load event.
    void open(const std::string& url, int width, int height, bool phone) {
        command("Emulation.setDeviceMetricsOverride",
                {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", phone}}, true);
        loaded_ = false;
        command("Page.navigate", {{"url", url}}, true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!loaded_) {
            if (std::chrono::steady_clock::now() > until)
                throw std::runtime_error("the page never finished loading");
            handle(next(until));
        }
    }

    // The value of a JavaScript expression in the page (the page's own policy does not apply
    // to the test's questions).
    nlohmann::json evaluate(const std::string& expression) {
        nlohmann::json r =
            command("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, true);
        if (r.contains("exceptionDetails")) throw std::runtime_error("the expression failed: " + r.dump());
        return r["result"].value("value", nlohmann::json());
    }

    // The viewport as a PNG file's bytes.
    std::string screenshot() {
        nlohmann::json r = command("Page.captureScreenshot", {{"format", "png"}}, true);
        return decodeBase64(r.value("data", ""));
    }

    // Messages of every JavaScript dialog (alert, confirm, prompt) any page tried to open.
    const std::vector<std::string>& dialogs() const { return dialogs_; }

private:
    nlohmann::json command(const std::string& method, const nlohmann::json& params, bool inPage = false) {
        const int id = ++lastId_;
        nlohmann::json message{{"id", id}, {"method", method}, {"params", params}};
        if (inPage) message["sessionId"] = session_;
        std::string text = message.dump() + '\0';
        for (size_t sent = 0; sent < text.size();) {
            ssize_t n = ::write(out_, text.data() + sent, text.size() - sent);
            if (n <= 0) throw std::runtime_error("the browser is gone");
            sent += static_cast<size_t>(n);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            nlohmann::json reply = next(until);
            if (reply.value("id", 0) != id) {
                handle(reply);
                continue;
            }
            if (reply.contains("error"))
                throw std::runtime_error(method + " failed: " + reply["error"].dump());
            return reply["result"];
        }
    }

    void handle(const nlohmann::json& event) {
        const std::string method = event.value("method", "");
        if (method == "Page.loadEventFired") loaded_ = true;
        if (method == "Page.javascriptDialogOpening") {
            dialogs_.push_back(event["params"].value("message", ""));
            // A dialog left open would block the page: dismiss it, and keep reading.
            nlohmann::json dismiss{{"id", ++lastId_},
                                   {"method", "Page.handleJavaScriptDialog"},
                                   {"params", {{"accept", false}}},
                                   {"sessionId", session_}};
            std::string text = dismiss.dump() + '\0';
            if (::write(out_, text.data(), text.size()) < 0) throw std::runtime_error("the browser is gone");
        }
    }

    nlohmann::json next(std::chrono::steady_clock::time_point until) {
        for (;;) {
            if (auto end = buffer_.find('\0'); end != std::string::npos) {
                nlohmann::json j = nlohmann::json::parse(buffer_.substr(0, end), nullptr, false);
                buffer_.erase(0, end + 1);
                if (!j.is_discarded()) return j;
                continue;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) throw std::runtime_error("the browser stopped answering");
            pollfd p{in_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            ssize_t n = ::read(in_, chunk, sizeof chunk);
            if (n <= 0) throw std::runtime_error("the browser closed its pipe");
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    static std::string decodeBase64(const std::string& in) {
        auto value = [](char c) -> int {
            if (c >= 'A' && c <= 'Z') return c - 'A';
            if (c >= 'a' && c <= 'z') return c - 'a' + 26;
            if (c >= '0' && c <= '9') return c - '0' + 52;
            if (c == '+') return 62;
            if (c == '/') return 63;
            return -1;
        };
        std::string out;
        int bits = 0, collected = 0;
        for (char c : in) {
            int v = value(c);
            if (v < 0) continue;
            bits = (bits << 6) | v;
            collected += 6;
            if (collected >= 8) {
                collected -= 8;
                out += static_cast<char>((bits >> collected) & 0xFF);
            }
        }
        return out;
    }

    TempDir profile_;
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
    int lastId_ = 0;
    std::string session_, buffer_;
    bool loaded_ = false;
    std::vector<std::string> dialogs_;
};

}  // namespace tf::server::testing
