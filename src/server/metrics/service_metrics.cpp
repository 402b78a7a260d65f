/*
 * Counts answered requests and open connections and serves them to Prometheus together with the
 * service's own totals. request() updates a counter and a histogram in the registry as each answer
 * goes out, while the service's totals are read afresh whenever a scrape arrives. listen() starts
 * the endpoint and attaches both sources to it; counting works from construction on, whether or
 * not it has been called. Paths are reduced to a fixed set of routes, which bounds the number of
 * series.
 */
#include "metrics/service_metrics.h"

#include <prometheus/collectable.h>
#include <prometheus/counter.h>
#include <prometheus/exposer.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "service.h"

namespace tf::server {
namespace {

// What the service and its store counted, read at each scrape rather than copied on each request.
class ServiceCounts final : public prometheus::Collectable {
public:
    // Keeps a reference, so the service must outlive this object and any scrape that reaches it.
    explicit ServiceCounts(const Service& service) : service_(service) {}
    std::vector<prometheus::MetricFamily> Collect() const override {
        // One snapshot feeds every family below, so the values in a scrape come from a single
        // call.
        const ServiceCounters c = service_.counters();
        // Builds a counter family with one sample, labelled with the engine. The value is set
        // outright because the service keeps the running total.
        auto family = [&](const char* name, const char* help, double value) {
            prometheus::ClientMetric m;
            m.label = {{"engine", c.engine}};
            m.counter.value = value;
            return prometheus::MetricFamily{name, help, prometheus::MetricType::Counter, {m}};
        };
        std::vector<prometheus::MetricFamily> out{
            family("tilefall_store_errors_total", "Requests answered 503 because the store could not answer",
                   static_cast<double>(c.storeErrors)),
            family("tilefall_store_connections_opened_total", "Connections the engine opened to its store",
                   static_cast<double>(c.storeConnectionsOpened)),
            family("tilefall_store_connections_dropped_total",
                   "Store connections dropped after they failed (the next request opens one again)",
                   static_cast<double>(c.storeConnectionsDropped)),
            family("tilefall_rate_limited_total", "Requests refused by a rate limit",
                   static_cast<double>(c.rateLimited))};
        // Without score counts the two families are left out, so a scrape does not show a zero
        // that was never measured.
        if (c.scoresCounted) {
            prometheus::ClientMetric pending;
            pending.label = {{"engine", c.engine}};
            // A gauge, because the number waiting falls again as scores are decided.
            pending.gauge.value = static_cast<double>(c.scoresPending);
            out.push_back({"tilefall_scores_pending",
                           "Song scores waiting for a verifier",
                           prometheus::MetricType::Gauge,
                           {pending}});
            prometheus::MetricFamily decided{"tilefall_scores_decided_total",
                                             "Song scores verifiers decided, by verdict",
                                             prometheus::MetricType::Counter,
                                             {}};
            // One family with two series told apart by the verdict label, so summing over the
            // label gives all decided scores.
            for (auto [verdict, n] :
                 {std::pair{"accepted", c.scoresAccepted}, std::pair{"refused", c.scoresRefused}}) {
                prometheus::ClientMetric m;
                m.label = {{"engine", c.engine}, {"verdict", verdict}};
                m.counter.value = static_cast<double>(n);
                decided.metric.push_back(m);
            }
            out.push_back(std::move(decided));
        }
        return out;
    }

private:
    const Service& service_;
};

}  // namespace

// Holds the metrics and the endpoint. Members are initialised in the order they are declared, so
// registry must stay ahead of the three references, which are made from it.
struct ServiceMetrics::Impl {
    explicit Impl(const Service& service)
        : registry(std::make_shared<prometheus::Registry>()),
          counts(std::make_shared<ServiceCounts>(service)),
          requests(prometheus::BuildCounter()
                       .Name("tilefall_http_requests_total")
                       .Help("Requests answered, by route and status")
                       .Register(*registry)),
          latency(prometheus::BuildHistogram()
                      .Name("tilefall_http_request_duration_seconds")
                      .Help("Time from a request's first byte to its answer, by route")
                      .Register(*registry)),
          open(prometheus::BuildGauge()
                   .Name("tilefall_http_open_connections")
                   .Help("Client connections open now")
                   .Register(*registry)
                   .Add({})) {}

    std::shared_ptr<prometheus::Registry> registry;
    // Shared pointers because the exposer keeps just weak ones to what it scrapes; these members
    // hold both sources alive.
    std::shared_ptr<ServiceCounts> counts;
    // The registry owns the families behind these references, which stay valid for as long as it
    // does. The gauge has a single series without labels, created at once, so it reads 0 before
    // the first connection.
    prometheus::Family<prometheus::Counter>& requests;
    prometheus::Family<prometheus::Histogram>& latency;
    prometheus::Gauge& open;
    // Null until listen() succeeds in opening it. Declared after the registry and counts, so it is
    // destroyed before them and stops serving while they still exist.
    std::unique_ptr<prometheus::Exposer> exposer;

    // Finding a series takes the family's lock; the ones already made are kept here, so a
    // request costs one lookup under a lock of ours.
    std::mutex mutex;
    // Keyed by route and status with a space between, such as "/v1/login 200"; no route name
    // contains a space, so two pairs cannot share a key. The pointers belong to the families.
    std::unordered_map<std::string, prometheus::Counter*> requestSeries;
    std::unordered_map<std::string, prometheus::Histogram*> latencySeries;
};

ServiceMetrics::ServiceMetrics(const Service& service) : impl_(std::make_unique<Impl>(service)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
ServiceMetrics::~ServiceMetrics() = default;

// Opens the endpoint and returns the port it really got, which matters when port 0 was asked for.
// Failures of the library are rethrown as std::runtime_error with the address in the message.
int ServiceMetrics::listen(const std::string& hostPort) {
    try {
        impl_->exposer = std::make_unique<prometheus::Exposer>(hostPort, 2);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot serve metrics on " + hostPort + ": " + e.what());
    }
    // Both sources are attached to the same endpoint, so one scrape returns the request series and
    // the service's totals.
    impl_->exposer->RegisterCollectable(impl_->registry);
    impl_->exposer->RegisterCollectable(impl_->counts);
    auto ports = impl_->exposer->GetListeningPorts();
    if (ports.empty()) throw std::runtime_error("cannot serve metrics on " + hostPort);
    return ports.front();
}

// Maps a path to one of 15 names: ten exact routes, four patterns and "other". Invented paths
// therefore cannot create new series, and the JSON log can use the name in place of the path. A
// new endpoint is counted as "other" until it is added here.
std::string ServiceMetrics::routeOf(const std::string& path) {
    static const char* const kRoutes[] = {"/",
                                          "/v1/login",
                                          "/v1/display-name",
                                          "/v1/statistics",
                                          "/v1/leaderboard/around",
                                          "/v1/health",
                                          "/v1/public/leaderboard",
                                          "/v1/public/leaderboard/song",
                                          "/v1/scores",
                                          "/v1/leaderboard/song"};
    for (const char* r : kRoutes)
        if (path == r) return r;
    // The prefixes end in a slash, so "/v1/scores" matches the exact list above while
    // "/v1/scores/42" becomes "/v1/scores/:id".
    if (path.rfind("/v1/ads/", 0) == 0) return "/v1/ads/:unit";
    if (path.rfind("/static/", 0) == 0) return "/static/:file";
    if (path.rfind("/v1/scores/", 0) == 0) return "/v1/scores/:id";
    if (path.rfind("/song/", 0) == 0) return "/song/:song";
    return "other";
}

void ServiceMetrics::request(const std::string& path, int status, double seconds) {
    // Latency buckets from a fast cached read to a request at its deadline.
    static const prometheus::Histogram::BucketBoundaries kBuckets{
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5};
    const std::string route = routeOf(path);
    const std::string status3 = std::to_string(status);
    prometheus::Counter* counter;
    prometheus::Histogram* histogram;
    {
        std::lock_guard lock(impl_->mutex);
        // operator[] inserts a null pointer for a new key, and c refers to that slot, so the
        // assignment below stores the series for later requests. The lock keeps two threads from
        // filling the same slot.
        auto& c = impl_->requestSeries[route + " " + status3];
        if (!c) c = &impl_->requests.Add({{"route", route}, {"status", status3}});
        auto& h = impl_->latencySeries[route];
        if (!h) h = &impl_->latency.Add({{"route", route}}, kBuckets);
        counter = c;
        histogram = h;
    }
    // Done after the lock is released: the series handle concurrent updates themselves, and none
    // is removed here, so the copied pointers stay valid.
    counter->Increment();
    histogram->Observe(seconds);
}

// Each call needs one matching connectionClosed(), or the gauge drifts away from the real number.
void ServiceMetrics::connectionOpened() { impl_->open.Increment(); }
void ServiceMetrics::connectionClosed() { impl_->open.Decrement(); }

}  // namespace tf::server
