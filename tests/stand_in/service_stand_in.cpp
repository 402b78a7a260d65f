// A stand-in for the service's logic while its real implementation is being written on another
// branch: the same requests and answers, kept in memory. Goes away when the real one lands.
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <random>

#include "server/service.h"

namespace tf::server {

// Carries nothing but the name of the store, which the Service constructor uses as its key.
class Storage {
public:
    explicit Storage(std::string s) : spec(std::move(s)) {}
    virtual ~Storage() = default;
    std::string spec;
};

// Everything one store remembers. Services opened with the same spec share one Impl, so its mutex
// guards against calls made through different Service objects as well.
struct Service::Impl {
    std::mutex m;
    // An empty id marks a record that login has just created. A player without a value is left off
    // the leaderboard, and one without a name is shown with a null name.
    struct Player {
        std::string id;
        std::optional<std::string> name;
        std::optional<long long> value;
        // The clock's reading when the current value was set; between equal values the lower one
        // ranks first.
        long long order = 0;
    };
    std::map<std::string, Player> byCustom;
    std::map<std::string, std::string> tickets;  // ticket -> custom id
    long long clock = 0;
    ServiceConfig config;
};

// One store per file name for the life of the process, as a file would keep it; the Service
// only borrows it.
Service::Service(std::unique_ptr<Storage> storage, ServiceConfig) {
    static std::mutex m;
    static std::map<std::string, std::unique_ptr<Impl>> stores;
    // This mutex covers only the map of stores; the players inside a store are guarded by Impl::m.
    std::lock_guard lock(m);
    auto& slot = stores[storage->spec];
    if (!slot) slot = std::make_unique<Impl>();
    // The map stays the owner although impl_ now holds the same pointer, so the destructor must
    // release it. Deleting it there would leave the map with a dangling pointer and lose the
    // players between Services.
    impl_.reset(slot.get());
}
Service::~Service() { (void)impl_.release(); }
void Service::setAdFillRate(double) {}

namespace {
using nlohmann::json;
ServiceResponse fail(int status, const char* code, const std::string& message) {
    return {status, json{{"error", {{"code", code}, {"message", message}}}}.dump()};
}
std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    // In UTF-8 every byte after a character's first has the form 10xxxxxx and is skipped. An e
    // with an acute accent is C3 A9: C3 counts, A9 does not, giving 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

// The order of checks decides the answer: a body that isn't JSON gets 400 on any path, login needs
// no ticket, and every other path needs one, so an unknown path without a ticket gets 401 and not
// 404.
ServiceResponse Service::handle(const ServiceRequest& r) {
    std::lock_guard lock(impl_->m);
    // An empty body is read as an empty object. The final false makes the parser return a
    // discarded value instead of throwing.
    const json body = json::parse(r.body.empty() ? "{}" : r.body, nullptr, false);
    if (body.is_discarded()) return fail(400, "bad_json", "bad JSON");
    if (r.path == "/v1/login") {
        const std::string id = body.value("custom_id", "");
        auto& p = impl_->byCustom[id];
        const bool created = p.id.empty();
        // The lookup above has already added the new record, so size() counts it and the first
        // player becomes P1.
        if (created) p.id = "P" + std::to_string(impl_->byCustom.size());
        const std::string ticket = "T" + std::to_string(std::random_device{}());
        impl_->tickets[ticket] = id;
        json profile{{"display_name", p.name ? json(*p.name) : json(nullptr)}};
        return {200, json{{"player_id", p.id}, {"session_ticket", ticket}, {"created", created}, {"profile", profile}}.dump()};
    }
    const std::string bearer = r.authorization.rfind("Bearer ", 0) == 0 ? r.authorization.substr(7) : "";
    auto t = impl_->tickets.find(bearer);
    if (t == impl_->tickets.end()) return fail(401, "unauthorized", "log in first");
    auto& me = impl_->byCustom[t->second];
    if (r.path == "/v1/display-name") {
        const std::string name = body.value("display_name", "");
        if (codePoints(name) < 3 || codePoints(name) > 25 || name.find_first_not_of(' ') == std::string::npos)
            return fail(400, "invalid_display_name", "Names are 3 to 25 characters long.");
        me.name = name;
        return {200, json{{"display_name", name}}.dump()};
    }
    if (r.path == "/v1/statistics") {
        for (const auto& s : body["statistics"]) {
            const long long v = s["value"].get<long long>();
            if (v < 0) return fail(400, "invalid_value", "Values are 0 or more.");
            // Only a better value replaces the old one. Repeating the same score leaves order
            // alone, so the player keeps their place in a tie.
            if (!me.value || v > *me.value) {
                me.value = v;
                me.order = impl_->clock++;
            }
        }
        return {200, "{}"};
    }
    if (r.path == "/v1/leaderboard/around") {
        std::vector<const Impl::Player*> all;
        for (auto& [k, p] : impl_->byCustom)
            if (p.value) all.push_back(&p);
        std::sort(all.begin(), all.end(), [](auto* a, auto* b) {
            return *a->value != *b->value ? *a->value > *b->value : a->order < b->order;
        });
        int max = 10;
        if (auto q = r.query.find("max"); q != r.query.end()) max = std::stoi(q->second);
        // Stays 0 when the caller has no value yet, so they are shown the top of the list.
        int at = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == &me) at = int(i);
        // Centres the window on the caller, then shifts it to stay inside the list. With 30
        // players and max 10, place 20 gives rows 15 to 24, place 28 gives 20 to 29, and place 2
        // starts at 0. The outer max also covers lists shorter than the window.
        int from = std::max(0, std::min(at - max / 2, int(all.size()) - max));
        json entries = json::array();
        for (int i = from; i < int(all.size()) && i < from + max; ++i)
            entries.push_back({{"position", i},
                               {"display_name", all[std::size_t(i)]->name ? json(*all[std::size_t(i)]->name) : json(nullptr)},
                               {"player_id", all[std::size_t(i)]->id},
                               {"value", *all[std::size_t(i)]->value}});
        return {200, json{{"entries", entries}}.dump()};
    }
    return fail(404, "not_found", "no such call");
}

std::unique_ptr<Storage> openStorage(const std::string& spec) { return std::make_unique<Storage>(spec); }

}  // namespace tf::server

namespace tf {
// Each call builds a new Service, but calls with the same spec in one process see the same players
// and tickets.
std::unique_ptr<server::Service> openInProcessService(const std::string& storeSpec) {
    return std::make_unique<server::Service>(server::openStorage(storeSpec));
}
}  // namespace tf
