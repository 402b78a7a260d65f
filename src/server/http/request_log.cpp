/*
 * Formats one line per answered request, as plain text or JSON, and appends it to a shared stream.
 * Text taken from the caller is cleaned by printable() or, for the JSON path, reduced to a route
 * name before it is written. Lines are built outside the mutex, which covers just the output.
 * Request ids come from a separate generator that joins a random prefix to a count.
 */
#include "http/request_log.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "metrics/service_metrics.h"

namespace tf::server {

std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        // Checked before each append: 200 characters are kept, so the result is at most 203 long
        // with the dots.
        if (out.size() >= 200) {
            out += "...";
            break;
        }
        // A space (0x20) is replaced too, so a path cannot add fields to the text format.
        out += (c >= 0x21 && c <= 0x7E) ? c : '?';
    }
    return out.empty() ? "-" : out;
}

namespace {

// UTC with milliseconds, as log collectors read it: 2026-12-30T21:04:05.123Z.
std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

}  // namespace

RequestIds::RequestIds() {
    std::random_device random;
    char text[17];
    // Two 32-bit draws give 16 hex digits, and the 17th byte holds the terminator.
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    prefix_ = text;
}

// The atomic increment gives concurrent callers different numbers, starting at 1.
std::string RequestIds::next() { return prefix_ + "-" + std::to_string(++count_); }

void RequestLog::write(const LoggedRequest& r) {
    if (!out_) return;
    std::string line;
    if (json_) {
        // The route, not the path: an advert unit or a file name is no one's business in a log.
        line = nlohmann::json{{"time", utcNow()},
                              {"method", printable(r.method)},
                              {"route", ServiceMetrics::routeOf(std::string(r.path))},
                              {"status", r.status},
                              {"microseconds", r.microseconds < 0 ? 0 : r.microseconds},
                              {"request_id", std::string(r.requestId)}}
                   .dump() +
               "\n";
    } else {
        line = printable(r.method) + " " + printable(r.path) + " " + std::to_string(r.status) + " " +
               std::to_string(r.microseconds) + "us\n";
    }
    // Write and flush share the lock, so each line reaches the stream whole.
    std::lock_guard lock(mutex_);
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

}  // namespace tf::server
