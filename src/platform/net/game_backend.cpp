#include "platform/net/game_backend.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace tf {

namespace {

using nlohmann::json;

BackendError errorOf(const BackendAnswer& a) {
    BackendError e;
    e.httpStatus = a.status;
    if (!a.problem.empty()) {
        e.code = a.problem.find("no answer") != std::string::npos ? "timeout" : "no_answer";
        e.message = a.problem;
        return e;
    }
    e.code = "http_" + std::to_string(a.status);
    e.message = "the service answered HTTP " + std::to_string(a.status);
    const json body = json::parse(a.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_object()) {
        const json& err = body["error"];
        if (err.contains("code") && err["code"].is_string()) e.code = err["code"].get<std::string>();
        if (err.contains("message") && err["message"].is_string())
            e.message = err["message"].get<std::string>();
    }
    return e;
}

BackendError badAnswer(const std::string& what) {
    return BackendError{0, "bad_answer", "the service's answer " + what};
}

std::optional<std::string> optionalString(const json& o, const char* key, bool& ok) {
    if (!o.contains(key) || o[key].is_null()) return std::nullopt;
    if (!o[key].is_string()) {
        ok = false;
        return std::nullopt;
    }
    return o[key].get<std::string>();
}

// Sends a request and hands a JSON object answer to `parse`, which either calls the result
// handler or says what was wrong with the answer.
void call(const char* method, std::string path, std::string body,
          std::function<std::optional<std::string>(const json&)> parse, BackendErrorHandler onError) {
    auto done = [parse = std::move(parse), onError = std::move(onError)](const BackendAnswer& a) {
        if (!a.ok()) {
            if (onError) onError(errorOf(a));
            return;
        }
        const json body = json::parse(a.body, nullptr, false);
        if (!body.is_object()) {
            if (onError) onError(badAnswer("is not a JSON object"));
            return;
        }
        if (auto problem = parse(body); problem && onError) onError(badAnswer(*problem));
    };
    BackendClient& client = Engine::current().backend();
    if (std::string_view(method) == "GET")
        client.get(std::move(path), std::move(done));
    else
        client.post(std::move(path), std::move(body), std::move(done));
}

std::string queryEncoded(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string BackendError::report() const {
    return (httpStatus ? "HTTP " + std::to_string(httpStatus) + " " : std::string()) + code + ": " + message;
}

void GameBackend::LoginWithCustomID(const std::string& customId, bool createAccount, bool includeProfile,
                                    std::function<void(const LoginResult&)> onResult,
                                    BackendErrorHandler onError) {
    const json request{
        {"custom_id", customId}, {"create_account", createAccount}, {"include_profile", includeProfile}};
    call(
        "POST", "/v1/login", request.dump(),
        [onResult = std::move(onResult)](const json& a) -> std::optional<std::string> {
            if (!a.contains("player_id") || !a["player_id"].is_string() || !a.contains("session_ticket") ||
                !a["session_ticket"].is_string())
                return "to the log-in has no player or ticket";
            LoginResult r;
            r.playerId = a["player_id"].get<std::string>();
            if (a.contains("created") && a["created"].is_boolean()) r.newlyCreated = a["created"].get<bool>();
            if (a.contains("profile") && a["profile"].is_object()) {
                bool ok = true;
                r.profile = PlayerProfile{optionalString(a["profile"], "display_name", ok)};
                if (!ok) return "to the log-in has a display name that is not text";
            } else if (a.contains("profile") && !a["profile"].is_null()) {
                return "to the log-in has a profile that is not an object";
            }
            // Every later call of this game proves who it is with the ticket.
            Engine::current().backend().setSessionTicket(a["session_ticket"].get<std::string>());
            if (onResult) onResult(r);
            return std::nullopt;
        },
        std::move(onError));
}

void GameBackend::UpdateUserTitleDisplayName(const std::string& displayName,
                                             std::function<void(const std::string&)> onResult,
                                             BackendErrorHandler onError) {
    // A name that is not valid UTF-8 is the service's to refuse; dumping it must not throw here.
    const json request{{"display_name", displayName}};
    call(
        "POST", "/v1/display-name", request.dump(-1, ' ', false, json::error_handler_t::replace),
        [onResult = std::move(onResult)](const json& a) -> std::optional<std::string> {
            bool ok = true;
            const auto name = optionalString(a, "display_name", ok);
            if (!ok) return "to the name change has a name that is not text";
            if (onResult) onResult(name.value_or(""));
            return std::nullopt;
        },
        std::move(onError));
}

void GameBackend::UpdatePlayerStatistics(const std::vector<StatisticUpdate>& statistics,
                                         std::function<void()> onResult, BackendErrorHandler onError) {
    json list = json::array();
    for (const StatisticUpdate& s : statistics)
        list.push_back({{"name", s.statisticName}, {"value", s.value}});
    call(
        "POST", "/v1/statistics",
        json{{"statistics", list}}.dump(-1, ' ', false, json::error_handler_t::replace),
        [onResult = std::move(onResult)](const json&) -> std::optional<std::string> {
            if (onResult) onResult();
            return std::nullopt;
        },
        std::move(onError));
}

void GameBackend::GetLeaderboardAroundPlayer(const std::string& statisticName, int maxResultsCount,
                                             std::function<void(const LeaderboardResult&)> onResult,
                                             BackendErrorHandler onError) {
    call(
        "GET",
        "/v1/leaderboard/around?statistic=" + queryEncoded(statisticName) +
            "&max=" + std::to_string(maxResultsCount),
        "",
        [onResult = std::move(onResult)](const json& a) -> std::optional<std::string> {
            if (!a.contains("entries") || !a["entries"].is_array())
                return "to the leaderboard has no entries";
            LeaderboardResult r;
            for (const json& e : a["entries"]) {
                if (!e.is_object() || !e.contains("position") || !e["position"].is_number_integer() ||
                    !e.contains("player_id") || !e["player_id"].is_string() || !e.contains("value") ||
                    !e["value"].is_number_integer())
                    return "to the leaderboard has an entry without position, player or value";
                const auto position = e["position"].get<long long>();
                if (position < 0 || position > 2147483646)
                    return "to the leaderboard has a position out of range";
                bool ok = true;
                LeaderboardEntry entry;
                entry.position = int(position);
                entry.displayName = optionalString(e, "display_name", ok);
                if (!ok) return "to the leaderboard has a display name that is not text";
                entry.playerId = e["player_id"].get<std::string>();
                entry.statValue = e["value"].get<long long>();
                r.leaderboard.push_back(std::move(entry));
            }
            if (onResult) onResult(r);
            return std::nullopt;
        },
        std::move(onError));
}

}  // namespace tf
