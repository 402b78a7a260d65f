#include "app/in_process_backend.h"

#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/store/prefs_aside.h"
#include "request_target.h"
#include "score_store.h"
#include "service.h"
#include "storage.h"

namespace tf {

namespace {

// One player on this machine: the service's rate limits guard a shared server, not this.
std::unique_ptr<server::Service> openInProcessService(std::unique_ptr<server::Storage> storage,
                                                      const std::filesystem::path& file) {
    server::ServiceConfig config;
    // The song boards live in the same file; a tilefall-verify on it decides their scores.
    config.scores = server::openSqliteScoreStore(file.string());
    config.addressRequestsPerSecond = 0;
    config.ticketRequestsPerSecond = 0;
    config.contentDir = paths::contentDir().string();
    return std::make_unique<server::Service>(std::move(storage), config);
}

// A damaged file would refuse every log-in of every launch. It holds the player's board place and
// name, so it is kept as found for anyone who wants to recover it, and a fresh board starts: the
// game's log-in makes the account again under the same device identifier, so the player keeps
// their identity (their name and best value are asked for and sent again).
std::unique_ptr<server::Storage> openStoreSettingDamageAside(const std::filesystem::path& file) {
    try {
        return server::openSqliteStorage(file.string(), server::StoreCheck::Whole);
    } catch (const server::StoreDamaged& damage) {
        const AsideResult aside = movePrefsFileAside(file, std::time(nullptr));
        if (!aside.moved) {
            Log::error("Offline leaderboard: " + file.string() + " is damaged (" + damage.what() +
                       ") and cannot be set aside: " + aside.error);
            throw;
        }
        Log::error("Offline leaderboard: " + file.string() + " is damaged (" + damage.what() + "); kept as " +
                   aside.newPath.string() + ", starting a fresh board");
        return server::openSqliteStorage(file.string(), server::StoreCheck::Whole);
    }
}

// The leaderboard's client and the adverts' client each have a transport of their own, on their
// own worker threads. They share one service per file: the SQLite engine keeps the board's order
// beside its file and lets one owner at a time open it.
std::shared_ptr<server::Service> sharedService(const std::filesystem::path& file) {
    static std::mutex lock;
    static std::map<std::filesystem::path, std::weak_ptr<server::Service>> open;
    std::lock_guard held(lock);
    std::weak_ptr<server::Service>& slot = open[file.lexically_normal()];
    if (auto service = slot.lock()) return service;
    std::shared_ptr<server::Service> service = openInProcessService(openStoreSettingDamageAside(file), file);
    slot = service;
    return service;
}

class InProcessTransport : public BackendTransport {
public:
    explicit InProcessTransport(std::filesystem::path storeFile) : storeFile_(std::move(storeFile)) {}

    BackendAnswer exchange(const BackendRequest& r) override {
        BackendAnswer answer;
        try {
            if (!service_) {
                std::error_code ec;
                std::filesystem::create_directories(storeFile_.parent_path(), ec);
                service_ = sharedService(storeFile_);
            }
            // Taken apart exactly as the HTTP server takes apart what it is sent.
            server::RequestTarget target = server::parseTarget(r.pathAndQuery);
            server::ServiceRequest req;
            req.method = r.method;
            req.path = std::move(target.path);
            req.query = std::move(target.query);
            req.authorization = r.authorization;
            req.body = r.body;
            req.clientAddress = "in-process";
            server::ServiceResponse res = service_->handle(req);
            answer.status = res.status;
            answer.body = std::move(res.body);
        } catch (const std::exception& e) {
            answer.problem = std::string("the offline leaderboard failed: ") + e.what();
        }
        return answer;
    }

private:
    std::filesystem::path storeFile_;
    std::shared_ptr<server::Service> service_;
};

}  // namespace

std::unique_ptr<BackendTransport> inProcessTransport(const std::filesystem::path& storeFile) {
    return std::make_unique<InProcessTransport>(storeFile);
}

void useTheInProcessService() { Engine::setInProcessTransport(inProcessTransport); }

}  // namespace tf
