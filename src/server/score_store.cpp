#include "score_store.h"

#include <stdexcept>

#include "store_address.h"

namespace tf::server {

const char* stateName(ScoreState s) {
    switch (s) {
        case ScoreState::Accepted:
            return "accepted";
        case ScoreState::Refused:
            return "refused";
        default:
            return "pending";
    }
}

std::unique_ptr<ScoreStore> openScoreStore(const std::string& where) {
    // A replica after a redis:// address is the service's business only: scores are read where
    // they are written.
    const StoreAddress at = parseStoreAddress(where);
    switch (at.engine) {
        case StoreAddress::Engine::Sqlite:
            return openSqliteScoreStore(at.path);
        case StoreAddress::Engine::Redis:
            return openRedisScoreStore(at.primary.first, at.primary.second);
        case StoreAddress::Engine::RedisSentinel:
            return openRedisSentinelScoreStore(at.sentinels, at.master);
    }
    throw std::logic_error("unknown engine");
}

}  // namespace tf::server
