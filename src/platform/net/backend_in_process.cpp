// The in-process connection: the service's own logic on a SQLite file in the data folder, handed
// the same requests the HTTP server would hand it, on the client's worker thread. A fresh install
// has a leaderboard with no network at all.
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/net/backend_transports.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/store/prefs_aside.h"
#include "server/service.h"
#include "server/storage.h"

namespace tf {

namespace {

// One player on this machine: the service's rate limits guard a shared server, not this.
std::unique_ptr<server::Service> openInProcessService(std::unique_ptr<server::Storage> storage) {
    server::ServiceConfig config;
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
        Log::error("Offline leaderboard: " + file.string() + " is damaged (" + damage.what() +
                   "); kept as " + aside.newPath.string() + ", starting a fresh board");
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
    std::shared_ptr<server::Service> service = openInProcessService(openStoreSettingDamageAside(file));
    slot = service;
    return service;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += char(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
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
            server::ServiceRequest req;
            req.method = r.method;
            const auto q = r.pathAndQuery.find('?');
            req.path = r.pathAndQuery.substr(0, q);
            if (q != std::string::npos) {
                std::string_view rest = std::string_view(r.pathAndQuery).substr(q + 1);
                while (!rest.empty()) {
                    const auto amp = rest.find('&');
                    const std::string_view pair = rest.substr(0, amp);
                    const auto eq = pair.find('=');
                    if (!pair.empty())
                        req.query.emplace(
                            percentDecoded(pair.substr(0, eq)),
                            eq == std::string_view::npos ? "" : percentDecoded(pair.substr(eq + 1)));
                    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
                }
            }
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

}  // namespace tf
