#pragma once
// tilefall-server's HTTP(S) front: hands every request to the Service and logs one line per
// request (method, path, status, microseconds; never a header or a body, so never a ticket or a
// device identifier).
#include <cstdio>
#include <memory>
#include <string>

namespace tf::server {

class Service;

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8080;              // 0 picks a free one
    std::string tlsCert, tlsKey;  // both set: HTTPS
    int threads = 64;             // each open keep-alive connection holds one while it lasts
    std::FILE* log = stdout;
};

class HttpServer {
public:
    HttpServer(Service& service, HttpOptions options);
    ~HttpServer();
    // Binds and returns the port; throws std::runtime_error when it cannot.
    int bind();
    // Serves until stop(); requests in flight are answered before it returns.
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tf::server
