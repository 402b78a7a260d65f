#pragma once
// tilefall-server's metrics in the Prometheus text format, served by prometheus-cpp on an address
// of their own (--metrics-listen), never on the public one: requests by route and status, their
// latency by route, open connections, and what the service and its store counted (the song
// scores waiting for a verifier and those decided among them).
#include <memory>
#include <string>

namespace tf::server {

class Service;

class ServiceMetrics {
public:
    explicit ServiceMetrics(const Service& service);
    ~ServiceMetrics();
    ServiceMetrics(const ServiceMetrics&) = delete;
    ServiceMetrics& operator=(const ServiceMetrics&) = delete;

    // Serves GET /metrics on HOST:PORT (port 0 picks a free one) and returns the port; throws
    // std::runtime_error when it cannot listen there.
    int listen(const std::string& hostPort);

    // One answered request. Thread-safe.
    void request(const std::string& path, int status, double seconds);
    void connectionOpened();
    void connectionClosed();

    // The route a path counts under: the service's own routes by name, an advert unit or a
    // static file as one route each, anything else as "other", so no caller can make new series.
    static std::string routeOf(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tf::server
