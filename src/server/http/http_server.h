#pragma once
// tilefall-server's HTTP(S) front: an event-driven server (Boost.Beast on Asio) that hands every
// request to the Service on a pool of handler threads and logs one line per request (method,
// path, status, microseconds; never a header or a body, so never a ticket or a device
// identifier). A few I/O threads carry every connection, so an open connection costs a socket
// and a small buffer, never a thread: idle or slow clients cannot take the service from others.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tf::server {

class Service;
class ServiceMetrics;

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8080;              // 0 picks a free one
    std::string tlsCert, tlsKey;  // both set: HTTPS
    // Requests handed to the Service at once (each blocks one of these threads while the store
    // answers). Open connections take none.
    int threads = 64;
    std::FILE* log = stdout;
    bool jsonLog = false;               // one JSON object a line instead of "METHOD /path STATUS 12us"
    ServiceMetrics* metrics = nullptr;  // counts every answer and open connection when set
    // An open connection with no request under way is closed after this long.
    double idleSeconds = 5;
    // From a request's first byte to its last: headers and body must arrive within this.
    double requestSeconds = 10;
    // On stop(), requests under way get this long to finish; then every connection is cut.
    double drainSeconds = 5;
    // Peers (CIDR blocks, "10.0.0.0/8", or single addresses) whose X-Forwarded-For is believed:
    // the client is then the right-most address in it that is not one of them.
    std::vector<std::string> trustedProxies;
};

// Limits of one request's head; a request over either is answered 431 and its connection closed.
inline constexpr size_t kMaxHeaderBytes = 16 * 1024;
inline constexpr size_t kMaxHeaderFields = 100;

class HttpServer {
public:
    // Throws std::invalid_argument for an unusable trusted proxy, std::runtime_error for an
    // unusable TLS certificate or key.
    HttpServer(Service& service, HttpOptions options);
    ~HttpServer();
    // Binds and returns the port; throws std::runtime_error when it cannot.
    int bind();
    // Serves until stop(); then drains (see drainSeconds) before it returns.
    void run();
    // Safe from any thread, before or during run().
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tf::server
