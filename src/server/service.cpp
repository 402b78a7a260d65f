/*
 * Answers the service's requests: logins, display names, statistics, leaderboard windows and
 * adverts, with song scores and public pages passed on to scoreRoutes and publicBoards.
 * Service::handle calls Impl::route, which applies the address limit and the body limit before it
 * picks a handler. A handler stops early by throwing a Refusal, and handle turns that or a failing
 * store into an error answer. Routes that need a player go through the ticket checks, which look
 * up the session, compare secrets and expiry, then charge the ticket's own limit.
 */
#include "service.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <stdexcept>

#include "gold_pace.h"
#include "house_ads.h"
#include "rate_limiter.h"
#include "score_routes.h"
#include "storage.h"
#include "store_address.h"
#include "tickets.h"
#include "validation.h"
#include "web/public_boards.h"
#include "web/song_titles.h"
#include "wire/backend_wire.h"

namespace tf::server {

using json = nlohmann::json;

namespace {

// Thrown to end a request with this status and error body. It does not derive from std::exception,
// so a catch for that type does not stop it; Service::handle catches it by name.
struct Refusal {
    int status;
    std::string code, message;
};

// The game's content next to this binary: ../share/tilefall/content for an installed copy,
// content/ in a build tree (which links the source tree's in).
std::string contentNextToBinary() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload doesn't throw. If the link can't be resolved, the content directory
    // is looked for relative to the working directory.
    const fs::path bin = fs::canonical("/proc/self/exe", ec).parent_path();
    if (ec) return "content";
    const fs::path installed = (bin / ".." / "share" / "tilefall" / "content").lexically_normal();
    return (fs::is_directory(installed, ec) ? installed : bin / "content").string();
}

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

ServiceResponse answer(const json& j, int status = 200) { return {status, dump(j)}; }

ServiceResponse error(int status, const std::string& code, const std::string& message) {
    return answer(wire::ErrorReport{code, message}, status);
}
ServiceResponse error(const Refusal& r) { return error(r.status, r.code, r.message); }

// Nesting deeper than any request needs is refused before the parser sees it.
bool shallow(const std::string& body, int limit) {
    // Brackets inside strings don't count, so the scan has to follow quotes and backslashes: the
    // body {"a":"[[["} has depth 1. Whether brackets pair up is left to the parser.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"')
            inString = true;
        else if (c == '{' || c == '[') {
            // With a limit of 8 the ninth bracket still open ends the scan.
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']')
            --depth;
    }
    return true;
}

json parseObject(const std::string& body) {
    if (!shallow(body, 8)) throw Refusal{400, "invalid_json", "The request is nested too deeply."};
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded()) throw Refusal{400, "invalid_json", "The request is not valid JSON."};
    if (!j.is_object()) throw Refusal{400, "invalid_json", "The request must be a JSON object."};
    return j;
}

// How the service words a field of the wrong shape.
Refusal refusalFor(const wire::FieldError& e) {
    using Expected = wire::FieldError::Expected;
    switch (e.expected) {
        case Expected::Text:
            return {400, "invalid_request", e.field + " must be a string."};
        case Expected::TrueOrFalse:
            return {400, "invalid_request", e.field + " must be true or false."};
        case Expected::WholeNumber:
            return {400, "invalid_value", "A statistic value must be a whole number."};
        case Expected::List:
            return {400, "invalid_request", "statistics must be a list of 1 to 10 updates."};
        case Expected::Object:
            return {400, "invalid_request", "Each statistic update must be an object."};
    }
    return {400, "invalid_request", "The request is not what this route takes."};
}

// The request's body as the route's wire type, or the refusal that says what is wrong with it.
template <class Request>
Request readRequest(const std::string& body) {
    // Parsed outside the try because parseObject already throws a Refusal; only a FieldError from
    // the conversion below needs rewording.
    const json j = parseObject(body);
    try {
        return j.get<Request>();
    } catch (const wire::FieldError& e) {
        throw refusalFor(e);
    }
}

}  // namespace

// The state and handlers behind Service. Members are initialised in the order they are declared,
// not the order of the initialiser list, so storage, config and content must stay declared ahead
// of the members built from them. Two of those members hold lambdas that capture this, so an Impl
// must stay at one address; Service keeps it behind a unique_ptr.
struct Service::Impl {
    Impl(std::unique_ptr<Storage> s, ServiceConfig c)
        : storage(std::move(s)),
          config(std::move(c)),
          content(config.contentDir.empty() ? contentNextToBinary() : config.contentDir),
          ads(readHouseAds(content)),
          fillRate(config.adFillRate),
          byAddress(config.addressRequestsPerSecond, config.addressBurst),
          byTicket(config.ticketRequestsPerSecond, config.ticketBurst),
          random(std::random_device{}()),
          publicBoards(*storage, config.scores.get(),
                       config.scores ? web::readSongTitles(content) : std::vector<std::string>{},
                       config.statistics, [this] { return now(); }),
          scoreRoutes(config.scores.get(), [this](const ServiceRequest& r) { return authenticate(r); }) {
        storage->useStatistics(config.statistics);
    }

    std::unique_ptr<Storage> storage;
    ServiceConfig config;
    std::string content;
    HouseAds ads;
    // Atomic because setAdFillRate may change it while advert reads it on another thread.
    std::atomic<double> fillRate;
    // byAddress is charged in route for every request, before any routing. byTicket is charged in
    // admitted, only after the session has been verified.
    RateLimiter byAddress, byTicket;
    std::mutex randomMutex;
    std::mt19937_64 random;
    std::atomic<unsigned> logins{0};
    std::atomic<std::uint64_t> storeErrors{0}, rateLimited{0};
    web::PublicBoards publicBoards;
    ScoreRoutes scoreRoutes;

    std::int64_t now() const {
        // A clock in the config replaces the system clock. Either way the unit is seconds, since
        // ticket lifetimes and pace times are added to and subtracted from this value.
        if (config.clock) return config.clock();
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }

    bool knownStatistic(const std::string& name) const {
        for (const auto& s : config.statistics)
            if (s == name) return true;
        return false;
    }

    // The hash of the request's bearer ticket, or a 401 refusal; asks the store nothing.
    TicketHash presentedTicket(const ServiceRequest& r) const {
        const std::string& h = r.authorization;
        // The scheme is compared without regard to case, so "Bearer" and "BEARER" both match. The
        // strict size test demands at least one character after the blank.
        static const std::string scheme = "bearer ";
        bool bearer = h.size() > scheme.size();
        for (size_t i = 0; bearer && i < scheme.size(); ++i)
            bearer = std::tolower(static_cast<unsigned char>(h[i])) == scheme[i];
        if (!bearer) throw Refusal{401, "unauthorized", "Please log in first."};
        std::string ticket = h.substr(scheme.size());
        // Text of the wrong shape is refused before it is hashed or looked up.
        if (!looksLikeTicket(ticket))
            throw Refusal{401, "unauthorized", "The session is not valid. Please log in again."};
        return hashTicket(ticket);
    }

    // Why the stored session does not admit the ticket, or nullopt when it does.
    std::optional<Refusal> refusalFor(const std::optional<Session>& session, const TicketHash& hash,
                                      std::int64_t t) const {
        // The selector only finds the session; the verifier proves that the ticket is the right
        // one. An unknown selector and a wrong verifier get the same answer, so the reply doesn't
        // tell which of them failed.
        if (!session || !sameSecret(session->verifier, hash.verifier))
            return Refusal{401, "unauthorized", "The session is not valid. Please log in again."};
        // Tested after the verifier, so only the holder of the real ticket hears that it expired.
        // A session is already expired in the second that equals expiresAt.
        if (session->expiresAt <= t)
            return Refusal{401, "session_expired", "The session has expired. Please log in again."};
        return std::nullopt;
    }

    // The ticket's own rate limit and its sliding expiry, once the session has admitted it.
    void admitted(const TicketHash& hash, const Session& session, std::int64_t t) {
        // Charged under the selector, which is why the session must be verified first: a caller
        // with a wrong verifier can't use up the allowance of the ticket's owner.
        if (!byTicket.allow(hash.selector))
            throw Refusal{429, "rate_limited", "Too many requests. Please wait a moment."};
        // Sliding expiry, written at most about once a minute per session.
        std::int64_t lifetime = config.ticketLifetimeSeconds;
        // For a lifetime of 86400 s the slack is min(60, 8640) = 60, so the store is written only
        // when fewer than 86340 s remain. For a lifetime of 100 s the slack is 10, so a short
        // session is still extended in time.
        std::int64_t slack = std::min<std::int64_t>(60, lifetime / 10);
        if (session.expiresAt - t < lifetime - slack) storage->extendSession(hash.selector, t + lifetime);
    }

    // The player behind the request's ticket, or a 401/429 refusal.
    std::string authenticate(const ServiceRequest& r) {
        TicketHash hash = presentedTicket(r);
        auto session = storage->findSession(hash.selector);
        std::int64_t t = now();
        // No refusal also means that session holds a value, which the two lines below rely on.
        if (auto refusal = refusalFor(session, hash, t)) throw *refusal;
        admitted(hash, *session, t);
        return session->playerId;
    }

    // Finds or creates the account for a device, then opens a session for it. The ticket itself
    // goes only into the answer; the session is stored with the selector and verifier from its
    // hash, so the ticket can't be handed out again later.
    ServiceResponse login(const ServiceRequest& r) {
        const auto request = readRequest<wire::LoginRequest>(r.body);
        const std::string& customId = request.customId;
        if (!validCustomId(customId))
            throw Refusal{400, "invalid_custom_id",
                          "custom_id must be 16 to 100 letters, digits, '_' or '-'."};
        const bool create = request.createAccount;

        std::optional<Account> account;
        // A new player id may collide with an existing one. logIn then sets taken, and another
        // random candidate is tried, four in all. No account without taken means there is none for
        // this device and none was made, which is a 404 and not worth a retry.
        for (int attempt = 0; attempt < 4 && !account; ++attempt) {
            std::string candidate = randomHex(8);
            for (char& c : candidate) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            bool taken = false;
            account = storage->logIn(customId, create, candidate, &taken);
            if (!account && !taken)
                throw Refusal{404, "account_not_found", "There is no account for this device."};
        }
        // Four collisions in a row reach the client as a 503, through handle's StorageUnavailable
        // branch.
        if (!account) throw StorageUnavailable("no free player id");

        std::string ticket = randomHex(32);
        TicketHash hash = hashTicket(ticket);
        std::int64_t t = now();
        storage->putSession(hash.selector,
                            Session{account->playerId, hash.verifier, t + config.ticketLifetimeSeconds});
        // Expired sessions are cleared on the 1st login after a start, then on the 1025th, the
        // 2049th and so on, so that few logins pay for the purge.
        if (++logins % 1024 == 1) storage->purgeSessions(t);

        wire::LoginAnswer out{account->playerId, ticket, account->created, std::nullopt};
        if (request.includeProfile) out.profile = wire::Profile{account->displayName};
        return answer(out);
    }

    ServiceResponse displayName(const ServiceRequest& r) {
        std::string player = authenticate(r);
        const auto request = readRequest<wire::DisplayNameRequest>(r.body);
        // The checked name is what gets stored and sent back, so the client should show the
        // answer's name rather than the one it sent.
        NameCheck check = checkDisplayName(request.displayName);
        if (!check.name) throw Refusal{400, "invalid_display_name", check.refusal};
        storage->setDisplayName(player, *check.name);
        return answer(wire::DisplayNameAnswer{*check.name});
    }

    ServiceResponse statistics(const ServiceRequest& r) {
        std::string player = authenticate(r);
        const std::vector<wire::StatisticUpdate> updates =
            readRequest<wire::StatisticsRequest>(r.body).statistics;
        if (updates.empty() || updates.size() > 10)
            throw Refusal{400, "invalid_request", "statistics must be a list of 1 to 10 updates."};
        // All updates are checked, here and in the pace loop below, before the first value is
        // submitted, so one bad update keeps the whole request from changing a statistic.
        for (const auto& u : updates) {
            if (!knownStatistic(u.name))
                throw Refusal{400, "unknown_statistic", "There is no statistic of that name."};
            // A whole number above the signed range reads as a negative one.
            if (u.value < 0 || u.value > 2147483647)
                throw Refusal{400, "invalid_value", "A statistic value must be between 0 and 2147483647."};
        }
        const std::int64_t t = now();
        std::vector<StatisticPace> paces;
        // paces stays empty without goldPace; with it, paces[i] belongs to updates[i], and the
        // loop below relies on the shared index.
        if (config.goldPace)
            for (const auto& u : updates) paces.push_back(checkedPace(u.name, player, u.value, t));
        for (size_t i = 0; i < updates.size(); ++i) {
            storage->submitStatistic(updates[i].name, player, updates[i].value);
            // The pace keeps the higher value when a balance falls. A player at 500 who sends 300
            // has 300 submitted, but the pace stays at 500 with the new time, so earning back what
            // was spent isn't taken for a jump.
            if (config.goldPace)
                storage->putPace(updates[i].name, player, {std::max(paces[i].value, updates[i].value), t});
        }
        return answer(json::object());
    }

    // The gold balance can't rise faster than the game pays (gold_pace.h): the pace the player's
    // value keeps, or a 422. A player's first value is measured from what their board holds.
    StatisticPace checkedPace(const std::string& statistic, const std::string& player, std::int64_t value,
                              std::int64_t t) {
        // Returns the earlier pace and leaves it to statistics to store the new one after all
        // updates have passed. The one write made here is for a player's first refusal.
        std::optional<StatisticPace> pace = storage->pace(statistic, player);
        const bool first = !pace;
        if (first) {
            pace = StatisticPace{0, t};
            // A window of one may hold someone else when the player isn't on the board, hence the
            // id test. Without an entry of their own the player starts from 0.
            for (const auto& e : storage->around(statistic, player, 1))
                if (e.playerId == player) pace->value = e.value;
        }
        // On a first value pace->at equals t, so the elapsed time is 0 and the limit is whatever
        // the starting value allows with no time to earn.
        const std::int64_t most = highestGoldAllowed(pace->value, double(t - pace->at));
        if (value <= most) return *pace;
        // The first refusal still marks when the service first heard from the player, so that
        // a balance earned before (offline) is taken once the time it needs has passed.
        if (first) storage->putPace(statistic, player, *pace);
        // The log is optional; the refusal below is thrown with or without it.
        if (config.log)
            config.log("refused " + statistic + " for player " + player + ": " + std::to_string(value) +
                       " is more than the game can pay since the last value (" + std::to_string(pace->value) +
                       ", " + std::to_string(t - pace->at) + " s ago; at most " + std::to_string(most) + ")");
        throw Refusal{422, "implausible_value",
                      "The gold balance rose faster than the game pays: at most " + std::to_string(most) +
                          " now, " + std::to_string(t - pace->at) + " s after the last value (" +
                          std::to_string(pace->value) + ")."};
    }

    // Reads the caller's part of a board. The ticket's shape and the parameters are checked before
    // the store is asked, so that a good request can fetch session and window in one call. That is
    // why it repeats the steps of authenticate instead of calling it.
    ServiceResponse around(const ServiceRequest& r) {
        TicketHash hash = presentedTicket(r);
        auto stat = r.query.find(std::string(wire::kStatisticParameter));
        bool known = stat != r.query.end() && knownStatistic(stat->second);
        int max = 10;
        bool maxOk = true;
        if (auto m = r.query.find(std::string(wire::kMaxParameter)); m != r.query.end()) {
            const std::string& s = m->second;
            bool digits = !s.empty() && s.size() <= 3;
            for (char c : s) digits = digits && c >= '0' && c <= '9';
            // Text that isn't one to three digits becomes 0, which the range test then refuses.
            // The length limit keeps std::stoi from overflowing.
            max = digits ? std::stoi(s) : 0;
            maxOk = max >= 1 && max <= 100;
        }
        if (!known || !maxOk) {
            // Throws for a bad or expired ticket, so a 401 wins over the 400s below. It also
            // charges the ticket's limit, so malformed requests aren't free.
            authenticate(r);  // a bad ticket is still told so first
            if (!known) throw Refusal{400, "unknown_statistic", "There is no statistic of that name."};
            throw Refusal{400, "invalid_request", "max must be a whole number from 1 to 100."};
        }
        // The session and the window come together (one trip to Redis). Nothing of the window
        // leaves here unless the session admits the ticket.
        SessionWindow w = storage->aroundSession(stat->second, hash.selector, max);
        std::int64_t t = now();
        std::optional<Refusal> refusal = refusalFor(w.session, hash, t);
        // Only a refusal is asked again; a session the replica admits is accepted as it is.
        if (refusal && w.fromReplica) {
            // A replica may lag behind a session just made or just extended: the primary decides.
            w.session = storage->findSession(hash.selector);
            refusal = refusalFor(w.session, hash, t);
            // The window that came with the refused session is replaced by one for the player the
            // primary names.
            if (!refusal) w.entries = storage->around(stat->second, w.session->playerId, max);
        }
        if (refusal) throw *refusal;
        // w.session holds a value here, because refusalFor refuses a missing one.
        admitted(hash, *w.session, t);

        wire::LeaderboardAnswer out;
        out.entries.reserve(w.entries.size());
        for (const auto& e : w.entries)
            out.entries.push_back({e.position, e.displayName, e.playerId, e.value});
        return answer(out);
    }

    ServiceResponse advert(const std::string& unit) {
        bool known = false;
        for (const auto& u : ads.units) known = known || u == unit;
        if (!known) throw Refusal{404, "unknown_unit", "There is no advert unit of that name."};
        double draw;
        size_t pick = 0;
        {
            // The generator changes with every draw and isn't safe to share between threads, so
            // both draws happen under the lock and the answer is built outside it.
            std::lock_guard lock(randomMutex);
            draw = std::uniform_real_distribution<double>(0.0, 1.0)(random);
            // For an empty list size() - 1 would wrap around to the largest size_t, so nothing is
            // picked then.
            if (!ads.creatives.empty())
                pick = std::uniform_int_distribution<size_t>(0, ads.creatives.size() - 1)(random);
        }
        // The draw lies in [0, 1): a rate of 0 gives no advert at all, a rate of 1 always fills,
        // and 0.25 fills about one request in four. No advert is an empty 204, not an error.
        if (ads.creatives.empty() || draw >= fillRate.load()) return {204, ""};
        const Creative& c = ads.creatives[pick];
        return answer(wire::AdvertAnswer{{c.id, c.kind, c.target, c.title, c.text}});
    }

    ServiceResponse route(const ServiceRequest& r) {
        // Comes first so that a caller over the limit costs neither parsing nor a trip to the
        // store.
        if (!byAddress.allow(r.clientAddress))
            throw Refusal{429, "rate_limited", "Too many requests. Please wait a moment."};
        // Only a score brings a replay; every other request is small.
        if (r.body.size() > (r.path == "/v1/scores" ? kMaxScoreBodyBytes : kMaxBodyBytes))
            throw Refusal{413, "payload_too_large", "The request is too large."};
        // An empty result means the path isn't a score route, and the search goes on below. Wrong
        // methods on score paths are already answered in there.
        if (auto answered = scoreRoutes.handle(r)) return *answered;
        const std::string& p = r.path;
        bool get = r.method == "GET", post = r.method == "POST";
        // Used on the left of a comma operator in the returns below: it throws a 405 before the
        // handler on the right runs.
        auto only = [&](bool allowed) {
            if (!allowed) throw Refusal{405, "method_not_allowed", "That method is not allowed here."};
        };
        if (p == wire::kLoginPath) return only(post), login(r);
        if (p == wire::kDisplayNamePath) return only(post), displayName(r);
        if (p == wire::kStatisticsPath) return only(post), statistics(r);
        if (p == wire::kLeaderboardAroundPath) return only(get), around(r);
        if (p == "/v1/health") {
            only(get);
            // Whatever ping throws skips the ok and becomes an error answer in handle, a 503 for
            // StorageUnavailable.
            storage->ping();
            return answer(json{{"ok", true}});
        }
        try {
            // Tried after the fixed paths, so publicBoards can't take over one of those.
            if (auto page = publicBoards.handle(r)) return std::move(*page);
        } catch (const web::BadPublicQuery& bad) {
            throw Refusal{bad.status, bad.code, bad.message};
        }
        static const std::string adsPrefix(wire::kAdvertPathPrefix);
        // The path must be longer than the prefix: with no unit name behind it, it falls through
        // to the 404 below.
        if (p.size() > adsPrefix.size() && p.compare(0, adsPrefix.size(), adsPrefix) == 0)
            return only(get), advert(p.substr(adsPrefix.size()));
        throw Refusal{404, "not_found", "There is nothing here."};
    }
};

Service::Service(std::unique_ptr<Storage> storage, ServiceConfig config)
    : impl_(std::make_unique<Impl>(std::move(storage), std::move(config))) {}
Service::~Service() = default;

// The one place where exceptions become answers. The 503 and 500 texts are fixed, so details of a
// failure in the store or the code don't reach the client.
ServiceResponse Service::handle(const ServiceRequest& request) {
    try {
        return impl_->route(request);
    } catch (const Refusal& r) {
        // Address and ticket limits both arrive here as 429, also when authenticate ran on behalf
        // of a score route.
        if (r.status == 429) ++impl_->rateLimited;
        return error(r);
    } catch (const StorageUnavailable&) {
        ++impl_->storeErrors;
        return error(503, "store_unavailable", "The service is busy or down. Please try again later.");
    } catch (const std::exception&) {
        return error(500, "internal", "Something went wrong on our side.");
    }
}

void Service::setAdFillRate(double rate) { impl_->fillRate = rate; }

ServiceCounters Service::counters() const {
    const StoreCounters store = impl_->storage->counters();
    ServiceCounters out{impl_->storage->engine(), impl_->storeErrors.load(), impl_->rateLimited.load(),
                        store.connectionsOpened, store.connectionsDropped};
    if (impl_->config.scores) {
        try {
            // Fetched before out is touched: if counts throws, scoresCounted and the three numbers
            // keep their defaults.
            const ScoreCounts scores = impl_->config.scores->counts();
            out.scoresCounted = true;
            out.scoresPending = scores.pending;
            out.scoresAccepted = scores.accepted;
            out.scoresRefused = scores.refused;
        } catch (const StorageUnavailable&) {
            // A store that cannot answer shows as missing series, never as a queue of zero.
        }
    }
    return out;
}

// Opens the storage engine that the address names; the caller owns the result. Only the plain
// Redis form passes on a replica, given as an empty host and port 0 when the address has none.
std::unique_ptr<Storage> openStorage(const std::string& where) {
    const StoreAddress at = parseStoreAddress(where);
    switch (at.engine) {
        case StoreAddress::Engine::Sqlite:
            return openSqliteStorage(at.path);
        case StoreAddress::Engine::Redis:
            return openRedisStorage(at.primary.first, at.primary.second, at.replica ? at.replica->first : "",
                                    at.replica ? at.replica->second : 0);
        case StoreAddress::Engine::RedisSentinel:
            return openRedisSentinelStorage(at.sentinels, at.master);
    }
    // Reached only if engine holds a value that has no case above.
    throw std::logic_error("unknown engine");
}

}  // namespace tf::server
