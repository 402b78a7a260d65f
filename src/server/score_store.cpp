#include "score_store.h"

#include <stdexcept>

namespace tf::server {

const char* stateName(ScoreState s) {
    switch (s) {
        case ScoreState::Accepted: return "accepted";
        case ScoreState::Refused: return "refused";
        default: return "pending";
    }
}

std::unique_ptr<ScoreStore> openScoreStore(const std::string& where) {
    // A store behind Sentinel moves between nodes; the score queue does not follow it yet.
    if (where.rfind("redis-sentinel://", 0) == 0) return nullptr;
    if (where.rfind("sqlite:", 0) == 0 && where.size() > 7) return openSqliteScoreStore(where.substr(7));
    if (where.rfind("redis://", 0) == 0) {
        // redis://HOST:PORT, and a replica after it is the service's business only.
        std::string hostPort = where.substr(8, where.find('?') == std::string::npos ? std::string::npos
                                                                                    : where.find('?') - 8);
        const auto colon = hostPort.rfind(':');
        int port = 6379;
        if (colon != std::string::npos) {
            try {
                port = std::stoi(hostPort.substr(colon + 1));
            } catch (const std::exception&) {
                port = -1;
            }
        }
        const std::string host = colon == std::string::npos ? hostPort : hostPort.substr(0, colon);
        if (host.empty() || port <= 0 || port > 65535) throw std::runtime_error("redis: expected redis://HOST:PORT, got " + where);
        return openRedisScoreStore(host, port);
    }
    throw std::runtime_error("unknown store " + where + " (use sqlite:PATH or redis://HOST:PORT)");
}

}  // namespace tf::server
