#pragma once
// Where a store lives, as --store names it: sqlite:PATH, redis://HOST:PORT[?replica=HOST:PORT] or
// redis-sentinel://HOST:PORT,HOST:PORT,.../MASTER-NAME. The service's storage and the song scores
// open the same address, so they read it one way.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tf::server {

struct StoreAddress {
    enum class Engine { Sqlite, Redis, RedisSentinel };
    using HostPort = std::pair<std::string, int>;
    Engine engine = Engine::Sqlite;
    std::string path;                 // sqlite
    HostPort primary;                 // redis
    std::optional<HostPort> replica;  // redis, read from while it is fit
    std::vector<HostPort> sentinels;  // redis-sentinel
    std::string master;               // redis-sentinel
};

// Throws std::runtime_error, naming what was expected, for an address of none of these forms.
StoreAddress parseStoreAddress(const std::string& where);

}  // namespace tf::server
