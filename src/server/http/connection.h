#pragma once
// One client connection, plain or TLS: it waits (idle) for a request, reads its head and body
// within one deadline, hands it to the Service on the handler pool, writes the answer, and goes
// back to waiting. One request at a time, in the order they came, so pipelined requests are
// answered in order without being read ahead of their turn. Every step runs on the connection's
// strand; nothing here blocks.
#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "http/http_server.h"
#include "http/request_log.h"
#include "http/trusted_proxies.h"
#include "metrics/service_metrics.h"
#include "request_target.h"
#include "score_routes.h"
#include "service.h"

namespace tf::server::http_front {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

class Connection {
public:
    virtual ~Connection() = default;
    // From any thread: an idle connection closes, one under way closes after its answer.
    virtual void drain() = 0;
};

// The open connections, so that a stop can reach them and wait for them.
class ConnectionRegistry {
public:
    void add(const std::shared_ptr<Connection>& c) {
        std::lock_guard lock(mutex_);
        open_.emplace(c.get(), c);
    }
    void remove(Connection* c) {
        std::lock_guard lock(mutex_);
        open_.erase(c);
        if (open_.empty()) emptied_.notify_all();
    }
    void drainAll() {
        std::vector<std::shared_ptr<Connection>> all;
        {
            std::lock_guard lock(mutex_);
            for (auto& [raw, weak] : open_)
                if (auto c = weak.lock()) all.push_back(std::move(c));
        }
        for (auto& c : all) c->drain();
    }
    // True when every connection closed before the deadline.
    bool waitEmpty(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return emptied_.wait_until(lock, deadline, [&] { return open_.empty(); });
    }
    size_t size() {
        std::lock_guard lock(mutex_);
        return open_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable emptied_;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> open_;
};

// What every connection shares with the server.
struct Front {
    Service& service;
    const HttpOptions& options;
    const TrustedProxies& proxies;
    net::thread_pool& handlers;
    RequestLog& log;
    ConnectionRegistry& registry;
    std::atomic<bool> draining{false};
    RequestIds ids{};
};

std::string refusalBody(int status);
const char* refusalCode(int status);
// A request whose connection can still be answered: the head was readable up to a fault of
// the request itself (as opposed to the peer leaving or its time running out).
bool isMalformed(const beast::error_code& ec);

inline constexpr size_t kReadChunk = 16 * 1024;
// Room for one request's head and body and a little of the next pipelined one; a connection
// never buffers more than this.
inline constexpr size_t kBufferLimit = kMaxHeaderBytes + kMaxScoreBodyBytes + kReadChunk;
inline constexpr auto kWriteTimeout = std::chrono::seconds(5);
// After a refusal or the last answer, what the client still sends is read and dropped for a
// moment, so that closing does not reset the connection before the client has read the answer.
inline constexpr auto kLingerTimeout = std::chrono::seconds(1);
inline constexpr size_t kLingerBytes = 256 * 1024;

template <class Stream>
class StreamConnection : public Connection, public std::enable_shared_from_this<StreamConnection<Stream>> {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    template <class... StreamArgs>
    StreamConnection(Front& front, const net::ip::address& peer, StreamArgs&&... args)
        : front_(front), peer_(peer), stream_(std::forward<StreamArgs>(args)...) {
        if (front_.options.metrics) front_.options.metrics->connectionOpened();
    }
    ~StreamConnection() override {
        front_.registry.remove(this);
        if (front_.options.metrics) front_.options.metrics->connectionClosed();
    }

    void start() {
        if constexpr (kTls) {
            lowest().expires_after(seconds(front_.options.requestSeconds));
            stream_.async_handshake(net::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (ec) return self->closeNow();
                                        self->awaitRequest();
                                    });
        } else {
            awaitRequest();
        }
    }

    void drain() override {
        net::post(lowest().get_executor(), [self = this->shared_from_this()] {
            if (self->idle_) self->lowest().cancel();
        });
    }

private:
    static Clock::duration seconds(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

    void awaitRequest() {
        if (front_.draining) return closeGracefully();
        if (buffer_.size() > 0) return readHead();  // the next pipelined request is already here
        // Waiting holds no buffer (thousands of idle keep-alive connections would otherwise hold
        // one each): the first byte of the next request lands here, the rest in the buffer.
        buffer_.shrink_to_fit();
        idle_ = true;
        lowest().expires_after(seconds(front_.options.idleSeconds));
        stream_.async_read_some(net::buffer(&firstByte_, 1),
                                [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                    self->idle_ = false;
                                    if (ec || n != 1)
                                        return self->closeNow();  // gone, idle too long, or drained
                                    *static_cast<char*>(self->buffer_.prepare(1).data()) = self->firstByte_;
                                    self->buffer_.commit(1);
                                    self->readHead();
                                });
    }

    void readHead() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
        parser_->body_limit(kMaxBodyBytes);
        lowest().expires_after(seconds(front_.options.requestSeconds));
        gatherHead();
    }

    // The parser's own header limit counts only what one parse step has not consumed yet, so a
    // head of many short lines would pass it: the whole head is gathered here first, and parsed
    // once it is all in, within the bound.
    void gatherHead() {
        const auto data = buffer_.data();
        const std::string_view got(static_cast<const char*>(data.data()), data.size());
        const size_t end = got.find("\r\n\r\n");
        if (end != std::string_view::npos && end + 4 <= kMaxHeaderBytes) {
            // Only a score brings a replay: its route alone takes the larger body.
            if (got.rfind("POST /v1/scores ", 0) == 0) parser_->body_limit(kMaxScoreBodyBytes);
            return http::async_read_header(
                stream_, buffer_, *parser_,
                [self = this->shared_from_this()](beast::error_code ec, size_t) { self->onHead(ec); });
        }
        if (end != std::string_view::npos || got.size() >= kMaxHeaderBytes) return refuse(431);
        stream_.async_read_some(buffer_.prepare(kReadChunk),
                                [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec) return self->closeNow();  // gone, or out of time
                                    self->buffer_.commit(n);
                                    self->gatherHead();
                                });
    }

    void onHead(beast::error_code ec) {
        if (ec == http::error::header_limit) return refuse(431);
        // A declared length over the limit stops the parser here, before any of the body is read.
        if (ec == http::error::body_limit) return refuse(413);
        if (ec) return isMalformed(ec) ? refuse(400) : closeNow();
        const auto& head = parser_->get();
        if (static_cast<size_t>(std::distance(head.begin(), head.end())) > kMaxHeaderFields)
            return refuse(431);
        if (parser_->is_done()) return dispatch();
        if (beast::iequals(head[http::field::expect], "100-continue")) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            return net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                                    [self = this->shared_from_this()](beast::error_code e, size_t) {
                                        if (e) return self->closeNow();
                                        self->readBody();
                                    });
        }
        readBody();
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             if (ec == http::error::body_limit)
                                 return self->refuse(413);  // a chunked body grew too long
                             if (ec) return isMalformed(ec) ? self->refuse(400) : self->closeNow();
                             self->dispatch();
                         });
    }

    void dispatch() {
        auto& head = parser_->get();
        started_ = Clock::now();
        requestId_ = front_.ids.next();
        version_ = head.version();
        closeAfter_ = !head.keep_alive();
        RequestTarget target = parseTarget(head.target());
        method_ = std::string(head.method_string());
        path_ = target.path;
        ServiceRequest request;
        request.method = method_;
        request.path = std::move(target.path);
        request.query = std::move(target.query);
        request.authorization = std::string(head[http::field::authorization]);
        request.body = std::move(head.body());
        std::vector<std::string_view> forwardedFor;
        if (!front_.proxies.empty())
            for (auto [f, end] = head.equal_range("X-Forwarded-For"); f != end; ++f)
                forwardedFor.push_back(f->value());
        request.clientAddress = front_.proxies.clientAddress(peer_, forwardedFor);
        net::post(front_.handlers, [self = this->shared_from_this(), request = std::move(request)] {
            ServiceResponse out;
            try {
                out = self->front_.service.handle(request);
            } catch (const std::exception&) {
                out = {500, refusalBody(500)};
            }
            net::post(self->lowest().get_executor(),
                      [self, out = std::move(out)]() mutable { self->respond(std::move(out)); });
        });
    }

    // Refusals of the HTTP layer itself: the answer says why, and the connection closes (what
    // follows on it cannot be trusted to start where a request starts).
    void refuse(int status) {
        started_ = Clock::now();
        requestId_ = front_.ids.next();
        version_ = 11;
        closeAfter_ = true;
        if (parser_) {
            method_ = std::string(parser_->get().method_string());
            path_ = parseTarget(parser_->get().target()).path;
        }
        respond(ServiceResponse(status, refusalBody(status)));
    }

    void respond(ServiceResponse out) {
        const int status = out.status;
        response_ = {};
        response_.version(version_);
        response_.result(static_cast<unsigned>(status));
        for (const auto& [name, value] : out.headers) response_.set(name, value);
        if (status != 204) {
            response_.set(http::field::content_type, out.contentType);
            response_.body() = std::move(out.body);
        }
        response_.set("X-Request-Id", requestId_);
        response_.keep_alive(!closeAfter_ && !front_.draining);
        response_.prepare_payload();
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
        front_.log.write({method_, path_, status, took.count(), requestId_});
        if (front_.options.metrics)
            front_.options.metrics->request(path_, status, 1e-6 * double(took.count()));
        parser_.reset();
        lowest().expires_after(kWriteTimeout);
        http::async_write(stream_, response_,
                          [self = this->shared_from_this()](beast::error_code ec, size_t) {
                              if (ec) return self->closeNow();
                              const bool keepAlive = self->response_.keep_alive();
                              self->response_ = {};  // nor an answer already sent
                              if (!keepAlive) return self->closeGracefully();
                              self->awaitRequest();
                          });
    }

    void closeGracefully() {
        lowest().expires_after(kLingerTimeout);
        if constexpr (kTls) {
            stream_.async_shutdown(
                [self = this->shared_from_this()](beast::error_code) { self->closeNow(); });
        } else {
            beast::error_code ec;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
            if (ec) return closeNow();
            buffer_.consume(buffer_.size());
            linger(0);
        }
    }

    void linger(size_t dropped) {
        if (dropped > kLingerBytes) return closeNow();
        stream_.async_read_some(buffer_.prepare(kReadChunk),
                                [self = this->shared_from_this(), dropped](beast::error_code ec, size_t n) {
                                    if (ec) return self->closeNow();
                                    self->linger(dropped + n);
                                });
    }

    void closeNow() {
        beast::error_code ec;
        lowest().socket().close(ec);
    }

    Front& front_;
    net::ip::address peer_;
    Stream stream_;
    beast::flat_buffer buffer_{kBufferLimit};
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    char firstByte_ = 0;
    bool idle_ = false;
    bool closeAfter_ = false;
    unsigned version_ = 11;
    std::string method_, path_, requestId_;
    Clock::time_point started_{};
};

using PlainConnection = StreamConnection<beast::tcp_stream>;
using TlsConnection = StreamConnection<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace tf::server::http_front
