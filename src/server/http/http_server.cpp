/*
 * Runs the listening side of the HTTP service, from opening the port to an orderly stop. bind()
 * must come before run(), which starts the I/O threads and then blocks its caller until stop() is
 * called from elsewhere. Accepted sockets become connections that live on their own pending
 * operations; the registry holds only weak references, used to drain them and to wait until they
 * are gone. Requests are handled on a separate pool, so a slow one does not hold an I/O thread.
 */
#include "http/http_server.h"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <thread>

#include "http/connection.h"

namespace tf::server {

using namespace http_front;

namespace http_front {

const char* refusalCode(int status) {
    switch (status) {
        case 400:
            return "invalid_request";
        case 413:
            return "payload_too_large";
        case 431:
            return "headers_too_large";
        default:
            return status < 500 ? "invalid_request" : "internal";
    }
}

// Built from fixed strings only, so nothing in it needs JSON escaping.
std::string refusalBody(int status) {
    return std::string("{\"error\":{\"code\":\"") + refusalCode(status) +
           "\",\"message\":\"The request could not be handled.\"}}";
}

bool isMalformed(const beast::error_code& ec) {
    // Timeouts, resets and TLS errors belong to other categories: there is no one left to answer,
    // and the caller just closes.
    if (ec.category() != http::make_error_code(http::error::bad_method).category()) return false;
    // These parser codes mean that the bytes ran out or did not fit, not that what arrived was
    // wrong.
    return ec != http::error::end_of_stream && ec != http::error::partial_message &&
           ec != http::error::need_more && ec != http::error::need_buffer &&
           ec != http::error::buffer_overflow;
}

}  // namespace http_front

namespace {

// Enough to keep every core busy with parsing and writing; the waiting happens in the handler
// pool, never here.
int ioThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

}  // namespace

struct HttpServer::Impl {
    HttpOptions options;
    TrustedProxies proxies;
    RequestLog log;
    ConnectionRegistry registry;
    // Before the I/O context: connections it still holds when it goes refer to it.
    Front front;
    std::optional<net::ssl::context> tls;
    net::io_context io{ioThreads()};
    // The acceptor and its retry timer share this strand, so accepting, retrying and closing never
    // overlap although several threads run the context.
    net::strand<net::io_context::executor_type> acceptStrand = net::make_strand(io);
    tcp::acceptor acceptor{acceptStrand};
    net::steady_timer acceptRetry{acceptStrand};
    net::thread_pool handlers;
    std::mutex stopMutex;
    std::condition_variable stopRequested;
    bool stopping = false;

    // `front` is initialised before `handlers`, which is declared after it; this works because
    // Front only stores the reference. `options` has to stay the first member, since the others
    // are built from it and not from the moved-from argument.
    Impl(Service& service, HttpOptions o)
        : options(std::move(o)),
          proxies(options.trustedProxies),
          log(options.log, options.jsonLog),
          front{service, options, proxies, handlers, log, registry},
          handlers(static_cast<size_t>(std::max(1, options.threads))) {
        // Either path turns TLS on, so giving only one of the two fails at startup instead of
        // quietly serving plain HTTP.
        if (!options.tlsCert.empty() || !options.tlsKey.empty()) {
            tls.emplace(net::ssl::context::tls_server);
            tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                             net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                             net::ssl::context::no_tlsv1_1);
            beast::error_code ec;
            tls->use_certificate_chain_file(options.tlsCert, ec);
            if (!ec) tls->use_private_key_file(options.tlsKey, net::ssl::context::pem, ec);
            if (ec) throw std::runtime_error("cannot use the TLS certificate or key");
        }
    }

    void accept() {
        // Each socket gets a strand of its own, which is what lets a connection keep its state
        // without locks.
        acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
            // Closing the acceptor completes the pending accept with an error; without this test
            // that would start the retry timer during a stop.
            if (!acceptor.is_open()) return;
            if (ec) {
                // Out of file descriptors, most likely: try again shortly rather than spin.
                acceptRetry.expires_after(std::chrono::milliseconds(50));
                acceptRetry.async_wait([this](beast::error_code e) {
                    if (!e) accept();
                });
                return;
            }
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);  // small answers must not wait for a delayed ACK
            // If the peer has already gone this yields an unspecified address rather than
            // throwing; the connection's first read then fails and closes it.
            const auto peer = socket.remote_endpoint(ignored).address();
            std::shared_ptr<Connection> c;
            if (tls) {
                auto t = std::make_shared<TlsConnection>(front, peer, std::move(socket), *tls);
                // Registered before it starts, so that a drain can reach it from its first wait
                // on.
                registry.add(t);
                t->start();
            } else {
                auto p = std::make_shared<PlainConnection>(front, peer, std::move(socket));
                registry.add(p);
                p->start();
            }
            accept();
        });
    }
};

HttpServer::HttpServer(Service& service, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}
HttpServer::~HttpServer() = default;

// Returns the port actually bound: with port 0 the system picks one, which is written back to the
// options.
int HttpServer::bind() {
    auto& o = impl_->options;
    const std::string where = o.host + ":" + std::to_string(o.port);
    beast::error_code ec;
    tcp::resolver resolver(impl_->io);
    auto found = resolver.resolve(o.host, std::to_string(o.port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) throw std::runtime_error("cannot listen on " + where);
    // Only the first address the host resolves to is listened on.
    const tcp::endpoint at = found.begin()->endpoint();
    auto& a = impl_->acceptor;
    a.open(at.protocol(), ec);
    // Lets a restarted server bind while connections of the previous one are still in TIME_WAIT.
    // Each step runs only if the one before succeeded, so `ec` keeps the first failure.
    if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(at, ec);
    if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
    o.port = a.local_endpoint().port();
    return o.port;
}

void HttpServer::run() {
    auto& s = *impl_;
    // Keeps the I/O threads from returning whenever there is nothing pending.
    auto work = net::make_work_guard(s.io);
    net::post(s.acceptStrand, [&s] { s.accept(); });
    std::vector<std::thread> threads;
    for (int i = 0; i < ioThreads(); ++i) threads.emplace_back([&s] { s.io.run(); });
    {
        std::unique_lock lock(s.stopMutex);
        s.stopRequested.wait(lock, [&] { return s.stopping; });
    }
    // Take no one new; let each connection finish the request it is in (an idle one closes at
    // once), and after the drain time cut whatever is left, a client trickling its request in.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(s.options.drainSeconds));
    net::post(s.acceptStrand, [&s] {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        s.acceptRetry.cancel();
    });
    // Set before drainAll(): a busy connection that misses the cancel, not being idle, sees the
    // flag when it next looks for a request and closes.
    s.front.draining = true;
    s.registry.drainAll();
    s.registry.waitEmpty(deadline);
    work.reset();
    // Drops whatever outlived the deadline; pending operations are destroyed with the context, not
    // completed.
    s.io.stop();
    for (auto& t : threads) t.join();
    s.handlers.join();  // a request still in the store finishes there; its answer goes nowhere
}

void HttpServer::stop() {
    // The flag is set under the lock, so a stop() that comes before run() starts waiting is not
    // lost.
    std::lock_guard lock(impl_->stopMutex);
    impl_->stopping = true;
    impl_->stopRequested.notify_all();
}

}  // namespace tf::server
