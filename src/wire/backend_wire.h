#pragma once
// The JSON the game and the game-backend service exchange, written once: the game builds the
// requests and reads the answers with these types, the service reads the requests and builds the
// answers with the same ones, so a field name cannot differ between the two. Reading checks only
// that each field is there and of its type; what a value may be (lengths, ranges, known names) is
// the service's to decide, and it words its refusals from the FieldError a reading throws.
//
// Includes only the standard library and nlohmann-json.
#include <cctype>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tf::wire {

using json = nlohmann::json;

inline constexpr std::string_view kLoginPath = "/v1/login";
inline constexpr std::string_view kDisplayNamePath = "/v1/display-name";
inline constexpr std::string_view kStatisticsPath = "/v1/statistics";
inline constexpr std::string_view kLeaderboardAroundPath = "/v1/leaderboard/around";
inline constexpr std::string_view kAdvertPathPrefix = "/v1/ads/";  // followed by the unit's identifier
// The query parameters of a leaderboard read.
inline constexpr std::string_view kStatisticParameter = "statistic";
inline constexpr std::string_view kMaxParameter = "max";

// A field that is missing or of the wrong type. For a list's element that is not an object, the
// field is the list's name.
struct FieldError : std::runtime_error {
    enum class Expected { Text, TrueOrFalse, WholeNumber, List, Object };
    FieldError(std::string fieldName, Expected what)
        : std::runtime_error(fieldName + " is missing or of the wrong type"),
          field(std::move(fieldName)),
          expected(what) {}
    std::string field;
    Expected expected;
};

namespace detail {

inline const json* find(const json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

inline std::string text(const json& j, const char* key) {
    const json* v = find(j, key);
    if (!v || !v->is_string()) throw FieldError(key, FieldError::Expected::Text);
    return v->get<std::string>();
}

// Absent or null reads as none.
inline std::optional<std::string> optionalText(const json& j, const char* key) {
    const json* v = find(j, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) throw FieldError(key, FieldError::Expected::Text);
    return v->get<std::string>();
}

// Absent reads as `fallback`; anything but true or false (null too) is wrong.
inline bool optionalFlag(const json& j, const char* key, bool fallback) {
    const json* v = find(j, key);
    if (!v) return fallback;
    if (!v->is_boolean()) throw FieldError(key, FieldError::Expected::TrueOrFalse);
    return v->get<bool>();
}

// A whole number above the signed range reads as a negative one, which no range admits.
inline std::int64_t wholeNumber(const json& j, const char* key) {
    const json* v = find(j, key);
    if (!v || !v->is_number_integer()) throw FieldError(key, FieldError::Expected::WholeNumber);
    return v->is_number_unsigned() ? static_cast<std::int64_t>(v->get<std::uint64_t>())
                                   : v->get<std::int64_t>();
}

template <class T>
std::vector<T> listOf(const json& j, const char* key) {
    const json* v = find(j, key);
    if (!v || !v->is_array()) throw FieldError(key, FieldError::Expected::List);
    std::vector<T> out;
    out.reserve(v->size());
    for (const json& element : *v) {
        if (!element.is_object()) throw FieldError(key, FieldError::Expected::Object);
        out.push_back(element.get<T>());
    }
    return out;
}

inline json textOrNull(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }

}  // namespace detail

// The service's refusal: {"error": {"code": ..., "message": ...}}.
struct ErrorReport {
    std::string code, message;
};
inline void to_json(json& j, const ErrorReport& e) {
    j = {{"error", {{"code", e.code}, {"message", e.message}}}};
}
// Something other than the service (a proxy's error page) may answer instead: whatever part of a
// report is missing or not text reads as "", for the caller to word itself.
inline void from_json(const json& j, ErrorReport& e) {
    e = {};
    const json* err = detail::find(j, "error");
    if (!err || !err->is_object()) return;
    if (const json* c = detail::find(*err, "code"); c && c->is_string()) e.code = c->get<std::string>();
    if (const json* m = detail::find(*err, "message"); m && m->is_string()) e.message = m->get<std::string>();
}

// POST /v1/login
struct LoginRequest {
    std::string customId;
    bool createAccount = false;
    bool includeProfile = false;
};
inline void to_json(json& j, const LoginRequest& r) {
    j = {{"custom_id", r.customId},
         {"create_account", r.createAccount},
         {"include_profile", r.includeProfile}};
}
inline void from_json(const json& j, LoginRequest& r) {
    r.customId = detail::text(j, "custom_id");
    r.createAccount = detail::optionalFlag(j, "create_account", false);
    r.includeProfile = detail::optionalFlag(j, "include_profile", false);
}

struct Profile {
    std::optional<std::string> displayName;  // null until the player chose one
};
inline void to_json(json& j, const Profile& p) { j = {{"display_name", detail::textOrNull(p.displayName)}}; }
inline void from_json(const json& j, Profile& p) { p.displayName = detail::optionalText(j, "display_name"); }

struct LoginAnswer {
    std::string playerId;
    std::string sessionTicket;
    bool created = false;
    std::optional<Profile> profile;  // only when the request asked for it
};
inline void to_json(json& j, const LoginAnswer& a) {
    j = {{"player_id", a.playerId}, {"session_ticket", a.sessionTicket}, {"created", a.created}};
    if (a.profile) j["profile"] = *a.profile;
}
inline void from_json(const json& j, LoginAnswer& a) {
    a.playerId = detail::text(j, "player_id");
    a.sessionTicket = detail::text(j, "session_ticket");
    a.created = detail::optionalFlag(j, "created", false);
    a.profile.reset();
    const json* p = detail::find(j, "profile");
    if (p && !p->is_null()) {
        if (!p->is_object()) throw FieldError("profile", FieldError::Expected::Object);
        a.profile = p->get<Profile>();
    }
}

// POST /v1/display-name
struct DisplayNameRequest {
    std::string displayName;
};
inline void to_json(json& j, const DisplayNameRequest& r) { j = {{"display_name", r.displayName}}; }
inline void from_json(const json& j, DisplayNameRequest& r) {
    r.displayName = detail::text(j, "display_name");
}

struct DisplayNameAnswer {
    std::optional<std::string> displayName;  // the name as kept (trimmed)
};
inline void to_json(json& j, const DisplayNameAnswer& a) {
    j = {{"display_name", detail::textOrNull(a.displayName)}};
}
inline void from_json(const json& j, DisplayNameAnswer& a) {
    a.displayName = detail::optionalText(j, "display_name");
}

// POST /v1/statistics; the answer is an empty object.
struct StatisticUpdate {
    std::string name;
    std::int64_t value = 0;
};
inline void to_json(json& j, const StatisticUpdate& u) { j = {{"name", u.name}, {"value", u.value}}; }
inline void from_json(const json& j, StatisticUpdate& u) {
    u.name = detail::text(j, "name");
    u.value = detail::wholeNumber(j, "value");
}

struct StatisticsRequest {
    std::vector<StatisticUpdate> statistics;
};
inline void to_json(json& j, const StatisticsRequest& r) { j = {{"statistics", r.statistics}}; }
inline void from_json(const json& j, StatisticsRequest& r) {
    r.statistics = detail::listOf<StatisticUpdate>(j, "statistics");
}

// GET /v1/leaderboard/around?statistic=NAME&max=N
inline std::string queryEncoded(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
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
inline std::string leaderboardAroundTarget(std::string_view statistic, int max) {
    return std::string(kLeaderboardAroundPath) + "?" + std::string(kStatisticParameter) + "=" +
           queryEncoded(statistic) + "&" + std::string(kMaxParameter) + "=" + std::to_string(max);
}

struct LeaderboardEntry {
    std::int64_t position = 0;  // 0 for the top
    std::optional<std::string> displayName;
    std::string playerId;
    std::int64_t value = 0;
};
// Field by field: a braced list builds every pair as an array of two first, and the service
// writes ten or more of these for every read of the board.
inline void to_json(json& j, const LeaderboardEntry& e) {
    j = json::object();
    j["position"] = e.position;
    j["display_name"] = detail::textOrNull(e.displayName);
    j["player_id"] = e.playerId;
    j["value"] = e.value;
}
inline void from_json(const json& j, LeaderboardEntry& e) {
    e.position = detail::wholeNumber(j, "position");
    e.displayName = detail::optionalText(j, "display_name");
    e.playerId = detail::text(j, "player_id");
    e.value = detail::wholeNumber(j, "value");
}

struct LeaderboardAnswer {
    std::vector<LeaderboardEntry> entries;
};
inline void to_json(json& j, const LeaderboardAnswer& a) {
    j = json::object();
    j["entries"] = a.entries;
}
inline void from_json(const json& j, LeaderboardAnswer& a) {
    a.entries = detail::listOf<LeaderboardEntry>(j, "entries");
}

// POST /v1/scores: a song's score with the replay that earned it, which a verifier plays again
// before the score reaches the song's board.
inline constexpr std::string_view kScoresPath = "/v1/scores";
inline constexpr std::string_view kSongLeaderboardPath = "/v1/leaderboard/song";

struct ScoreRequest {
    std::string song, mode;  // mode "classic" or "song"
    std::int64_t score = 0;
    std::string replay;  // the replay file in base64
};
inline void to_json(json& j, const ScoreRequest& r) {
    j = {{"song", r.song}, {"mode", r.mode}, {"score", r.score}, {"replay", r.replay}};
}
inline void from_json(const json& j, ScoreRequest& r) {
    r.song = detail::text(j, "song");
    r.mode = detail::text(j, "mode");
    r.score = detail::wholeNumber(j, "score");
    r.replay = detail::text(j, "replay");
}

// The answer to the sending (202, "pending") and to GET /v1/scores/ID.
struct ScoreState {
    std::string id, state;              // "pending", "accepted" or "refused"
    std::optional<std::string> reason;  // only when refused
};
inline void to_json(json& j, const ScoreState& s) {
    j = {{"id", s.id}, {"state", s.state}};
    if (s.reason) j["reason"] = *s.reason;
}
inline void from_json(const json& j, ScoreState& s) {
    s.id = detail::text(j, "id");
    s.state = detail::text(j, "state");
    s.reason = detail::optionalText(j, "reason");
}
inline std::string scoreTarget(std::string_view id) {
    return std::string(kScoresPath) + "/" + queryEncoded(id);
}

// GET /v1/leaderboard/song?song=S&mode=M&max=N: the board around the caller.
inline std::string songLeaderboardAroundTarget(std::string_view song, std::string_view mode, int max) {
    return std::string(kSongLeaderboardPath) + "?song=" + queryEncoded(song) + "&mode=" + queryEncoded(mode) +
           "&" + std::string(kMaxParameter) + "=" + std::to_string(max);
}
// GET /v1/leaderboard/song?song=S&mode=M&top=N: the best N of the board.
inline std::string songLeaderboardTopTarget(std::string_view song, std::string_view mode, int top) {
    return std::string(kSongLeaderboardPath) + "?song=" + queryEncoded(song) + "&mode=" + queryEncoded(mode) +
           "&top=" + std::to_string(top);
}

struct SongBoardEntry {
    std::int64_t position = 0;  // 0 for the top
    std::optional<std::string> displayName;
    std::string playerId;
    std::int64_t score = 0;
};
inline void to_json(json& j, const SongBoardEntry& e) {
    j = {{"position", e.position},
         {"display_name", detail::textOrNull(e.displayName)},
         {"player_id", e.playerId},
         {"score", e.score}};
}
inline void from_json(const json& j, SongBoardEntry& e) {
    e.position = detail::wholeNumber(j, "position");
    e.displayName = detail::optionalText(j, "display_name");
    e.playerId = detail::text(j, "player_id");
    e.score = detail::wholeNumber(j, "score");
}

struct SongBoardAnswer {
    std::vector<SongBoardEntry> entries;
};
inline void to_json(json& j, const SongBoardAnswer& a) { j = {{"entries", a.entries}}; }
inline void from_json(const json& j, SongBoardAnswer& a) {
    a.entries = detail::listOf<SongBoardEntry>(j, "entries");
}

// GET /v1/ads/UNIT: a creative, or 204 with no body when there is none to show.
struct Creative {
    std::string id;
    std::string kind;  // "song", "instrument", "melody", "look"
    std::int64_t target = 0;
    std::string title, text;
};
struct AdvertAnswer {
    Creative creative;
};
inline void to_json(json& j, const AdvertAnswer& a) {
    const Creative& c = a.creative;
    j = {{"creative",
          {{"id", c.id}, {"kind", c.kind}, {"target", c.target}, {"title", c.title}, {"text", c.text}}}};
}
// The game shows what it can of a creative: a part missing or of the wrong type reads as empty
// (target 0), and whether one without an id is shown at all is the game's to say.
inline void from_json(const json& j, AdvertAnswer& a) {
    const json* c = detail::find(j, "creative");
    if (!c || !c->is_object()) throw FieldError("creative", FieldError::Expected::Object);
    auto part = [&](const char* key) {
        const json* v = detail::find(*c, key);
        return v && v->is_string() ? v->get<std::string>() : std::string();
    };
    const json* target = detail::find(*c, "target");
    a.creative = {part("id"), part("kind"),
                  target && target->is_number_integer() ? target->get<std::int64_t>() : 0, part("title"),
                  part("text")};
}

}  // namespace tf::wire
