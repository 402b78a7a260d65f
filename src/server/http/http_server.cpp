#include "http/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <mutex>

#include "service.h"

namespace tf::server {
namespace {

thread_local std::chrono::steady_clock::time_point requestStart{};

// Paths come from the caller: keep the log to one printable line of bounded length.
std::string printable(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (out.size() >= 200) {
            out += "...";
            break;
        }
        out += (c >= 0x21 && c <= 0x7E) ? c : '?';
    }
    return out;
}

const char* codeFor(int status) {
    switch (status) {
        case 400:
            return "invalid_request";
        case 401:
            return "unauthorized";
        case 404:
            return "not_found";
        case 405:
            return "method_not_allowed";
        case 413:
            return "payload_too_large";
        case 414:
            return "uri_too_long";
        case 429:
            return "rate_limited";
        case 503:
            return "store_unavailable";
        default:
            return status < 500 ? "invalid_request" : "internal";
    }
}

}  // namespace

struct HttpServer::Impl {
    Service& service;
    HttpOptions options;
    std::unique_ptr<httplib::Server> server;
    std::mutex logMutex;
    int listenSocket = -1;

    Impl(Service& s, HttpOptions o) : service(s), options(std::move(o)) {
        if (!options.tlsCert.empty() || !options.tlsKey.empty()) {
            auto tls = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
            if (!tls->is_valid()) throw std::runtime_error("cannot use the TLS certificate or key");
            server = std::move(tls);
        } else {
            server = std::make_unique<httplib::Server>();
        }
        int threads = options.threads;
        server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
        server->set_payload_max_length(kMaxBodyBytes);
        server->set_keep_alive_max_count(10000);
        server->set_tcp_nodelay(true);
        // The library listens with a backlog of 5, too short for a burst of new players: keep the
        // socket so bind() can widen it.
        server->set_socket_options([this](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listenSocket = sock;
        });  // small answers must not wait for the peer's delayed ACK
        server->set_read_timeout(5, 0);
        server->set_write_timeout(5, 0);
        server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
            requestStart = std::chrono::steady_clock::now();
            // Byte ranges of a JSON answer are no use to anyone, and a long Range header would
            // turn a small request into a large multipart answer: answer whole bodies only. (The
            // request object is the server's own, handed to us as const.)
            const_cast<httplib::Request&>(req).ranges.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
        // Literal routes (and one bounded pattern): cpp-httplib matches routes with std::regex,
        // whose backtracking recurses once per character, so a catch-all pattern would let a long
        // path eat a worker's stack. Anything else gets the layer's own 404 in the error shape.
        for (const char* route : {"/v1/login", "/v1/display-name", "/v1/statistics", "/v1/leaderboard/around",
                                  "/v1/health", "/v1/ads/[-A-Za-z0-9_.]{1,100}"}) {
            server->Get(route, handler);
            server->Post(route, handler);
            server->Put(route, handler);
            server->Patch(route, handler);
            server->Delete(route, handler);
            server->Options(route, handler);
        }
        // Refusals made by the HTTP layer itself (413 before the body is read, a broken request
        // line) still answer in the service's error shape.
        server->set_error_handler(
            httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                std::string body = std::string("{\"error\":{\"code\":\"") + codeFor(res.status) +
                                   "\",\"message\":\"The request could not be handled.\"}}";
                res.set_content(body, "application/json");
                return httplib::Server::HandlerResponse::Handled;
            }));
        server->set_logger(
            [this](const httplib::Request& req, const httplib::Response& res) { log(req, res); });
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        ServiceRequest r;
        r.method = req.method;
        r.path = req.path;
        for (const auto& [k, v] : req.params) r.query.emplace(k, v);
        r.authorization = req.get_header_value("Authorization");
        r.body = req.body;
        r.clientAddress = req.remote_addr;
        ServiceResponse out = service.handle(r);
        res.status = out.status;
        if (out.status != 204) res.set_content(out.body, "application/json");
    }

    void log(const httplib::Request& req, const httplib::Response& res) {
        long long us = 0;
        if (requestStart != std::chrono::steady_clock::time_point{})
            us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                       requestStart)
                     .count();
        requestStart = {};
        if (!options.log) return;
        std::string line = printable(req.method) + " " + printable(req.path) + " " +
                           std::to_string(res.status) + " " + std::to_string(us) + "us\n";
        std::lock_guard lock(logMutex);
        std::fputs(line.c_str(), options.log);
        std::fflush(options.log);
    }
};

HttpServer::HttpServer(Service& service, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}
HttpServer::~HttpServer() = default;

int HttpServer::bind() {
    auto& o = impl_->options;
    if (o.port == 0) {
        int port = impl_->server->bind_to_any_port(o.host.c_str());
        if (port <= 0) throw std::runtime_error("cannot listen on " + o.host);
        o.port = port;
    } else if (!impl_->server->bind_to_port(o.host.c_str(), o.port)) {
        throw std::runtime_error("cannot listen on " + o.host + ":" + std::to_string(o.port));
    }
    if (impl_->listenSocket >= 0) ::listen(impl_->listenSocket, SOMAXCONN);  // Linux takes a new backlog
    return o.port;
}

void HttpServer::run() { impl_->server->listen_after_bind(); }
void HttpServer::stop() { impl_->server->stop(); }

}  // namespace tf::server
