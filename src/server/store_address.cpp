/*
 * Turns a store address string into the engine choice and the paths, hosts or names needed to open
 * it. The prefix picks one of three forms, and each branch fills its own fields and returns. Both
 * Redis forms pass each HOST:PORT through one shared lambda. Malformed input ends in a
 * runtime_error that quotes the offending text or shows the expected form.
 */
#include "store_address.h"

#include <sstream>
#include <stdexcept>

namespace tf::server {

StoreAddress parseStoreAddress(const std::string& where) {
    StoreAddress out;
    if (where.rfind("sqlite:", 0) == 0) {
        out.path = where.substr(7);
        if (out.path.empty())
            throw std::runtime_error("sqlite: needs a file path, as in sqlite:/var/lib/tilefall.sqlite");
        return out;
    }
    auto split = [&](const std::string& hp, int defaultPort = 6379) {
        auto colon = hp.rfind(':');
        StoreAddress::HostPort at{colon == std::string::npos ? hp : hp.substr(0, colon), defaultPort};
        if (colon != std::string::npos) {
            try {
                size_t used = 0;
                at.second = std::stoi(hp.substr(colon + 1), &used);
                // stoi stops at the first non-digit, so "6379x" uses 4 of 5 characters; -1 makes
                // the range check below refuse it.
                if (used != hp.size() - colon - 1) at.second = -1;
            } catch (const std::exception&) {
                at.second = -1;
            }
        }
        if (at.first.empty() || at.second <= 0 || at.second > 65535)
            throw std::runtime_error("redis: expected HOST:PORT, got '" + hp + "' in " + where);
        return at;
    };
    if (where.rfind("redis://", 0) == 0) {
        out.engine = StoreAddress::Engine::Redis;
        std::string rest = where.substr(8);
        // Cut the replica off first: split looks for the last colon, which would otherwise be the
        // replica's.
        if (auto q = rest.find("?replica="); q != std::string::npos) {
            out.replica = split(rest.substr(q + 9));
            rest = rest.substr(0, q);
        }
        out.primary = split(rest);
        return out;
    }
    if (where.rfind("redis-sentinel://", 0) == 0) {
        out.engine = StoreAddress::Engine::RedisSentinel;
        std::string rest = where.substr(17);
        auto slash = rest.find('/');
        out.master = slash == std::string::npos ? "" : rest.substr(slash + 1);
        if (out.master.empty() || out.master.find_first_of("/ ") != std::string::npos)
            throw std::runtime_error(
                "redis-sentinel: expected redis-sentinel://HOST:PORT,.../MASTER-NAME, got " + where);
        // A missing slash left master empty and threw above, so slash is a real position here.
        std::stringstream list(rest.substr(0, slash));
        // An empty item, as in "a,,b", throws in split.
        for (std::string hp; std::getline(list, hp, ',');) out.sentinels.push_back(split(hp, 26379));
        if (out.sentinels.empty()) throw std::runtime_error("redis-sentinel: no sentinel given in " + where);
        return out;
    }
    throw std::runtime_error(
        "unknown store " + where +
        " (use sqlite:PATH, redis://HOST:PORT or redis-sentinel://HOST:PORT,.../MASTER)");
}

}  // namespace tf::server
