/*
 * Answers the song score routes: it picks the route by path, checks method and fields, names the
 * caller through player_ and leaves keeping and ranking to the store. A submitted score is only
 * queued here; the client gets an id and asks for the verdict later with it. Wrong fields come
 * back as returned 4xx answers, while whatever player_ or the store throws passes through handle
 * to its caller.
 */
#include "score_routes.h"

#include <nlohmann/json.hpp>

#include "wire/backend_wire.h"

namespace tf::server {

using json = nlohmann::json;

namespace {

// With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default handler would
// throw in the middle of answering.
ServiceResponse answer(const json& j, int status = 200) {
    return {status, j.dump(-1, ' ', false, json::error_handler_t::replace)};
}
ServiceResponse refuse(int status, const std::string& code, const std::string& message) {
    return answer(json{{"error", {{"code", code}, {"message", message}}}}, status);
}

// Song names are the game's own ("0", "12"); anything else is no song of ours.
bool validSong(const std::string& s) {
    return !s.empty() && s.size() <= 32 &&
           s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") ==
               std::string::npos;
}
bool validMode(const std::string& m) { return m == "classic" || m == "song"; }
// Checks length and alphabet only; nothing is decoded here.
bool base64(const std::string& s) {
    return !s.empty() && s.size() % 4 == 0 &&
           s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
               std::string::npos;
}

const std::string* queryValue(const ServiceRequest& r, const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? nullptr : &it->second;
}
// At most three digits reach std::stoi, so it can't overflow: "007" gives 7, "101" gives nullopt.
// A missing parameter gives nullopt as well, so the caller has to tell missing from malformed
// itself.
std::optional<int> count(const std::string* s) {
    if (!s || s->empty() || s->size() > 3 || s->find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(*s);
    if (n < 1 || n > 100) return std::nullopt;
    return n;
}

}  // namespace

std::optional<ServiceResponse> ScoreRoutes::handle(const ServiceRequest& r) {
    static const std::string one = "/v1/scores/";
    // "/v1/scores/" with no id behind it matches none of the three, so the caller gets nullopt and
    // may try its other routes.
    const bool scores = r.path == "/v1/scores",
               aScore = r.path.rfind(one, 0) == 0 && r.path.size() > one.size(),
               board = r.path == "/v1/leaderboard/song";
    if (!scores && !aScore && !board) return std::nullopt;
    if ((scores && r.method != "POST") || ((aScore || board) && r.method != "GET"))
        return refuse(405, "method_not_allowed", "That method is not allowed here.");
    // The three methods below use store_ without checking it, so this test has to come before
    // them.
    if (!store_) return refuse(404, "not_found", "This service keeps no song boards.");
    if (scores) return submit(r);
    if (aScore) return status(r, r.path.substr(one.size()));
    return this->board(r);
}

ServiceResponse ScoreRoutes::submit(const ServiceRequest& r) {
    const std::string player = player_(r);
    // With exceptions turned off the parser reports bad text as a discarded value, tested next.
    json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return refuse(400, "invalid_json", "The request must be a JSON object.");
    // A missing field and one that is not a string both become empty text, which validSong,
    // validMode and base64 refuse.
    auto text = [&](const char* key) -> std::string {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    ScoreClaim c;
    c.playerId = player;
    c.song = text("song");
    c.mode = text("mode");
    c.replay = text("replay");
    if (!validSong(c.song)) return refuse(400, "invalid_request", "song must name a song.");
    if (!validMode(c.mode)) return refuse(400, "invalid_request", "mode must be \"classic\" or \"song\".");
    auto s = j.find("score");
    // 3.0 is a float to the parser and is refused. An unsigned number above the 64-bit signed
    // range turns negative in the conversion, so the lower bound catches it.
    if (s == j.end() || !s->is_number_integer() || s->get<std::int64_t>() < 0 ||
        s->get<std::int64_t>() > 2147483647)
        return refuse(400, "invalid_value", "score must be a whole number between 0 and 2147483647.");
    c.score = s->get<std::int64_t>();
    if (!base64(c.replay)) return refuse(400, "invalid_request", "replay must be the replay file in base64.");
    const std::string id = store_->add(c);
    return answer(json(wire::ScoreState{id, "pending", std::nullopt}), 202);
}

ServiceResponse ScoreRoutes::status(const ServiceRequest& r, const std::string& id) {
    // Called before the lookup, so a caller player_ rejects learns nothing about the id.
    const std::string player = player_(r);
    auto found = store_->find(id);
    // Another player's score is as good as none: ids say nothing of whose they are.
    if (!found || found->claim.playerId != player)
        return refuse(404, "score_not_found", "There is no such score.");
    json out =
        wire::ScoreState{found->id, stateName(found->state),
                         found->state == ScoreState::Refused ? std::optional(found->reason) : std::nullopt};
    // The score as it was sent, for whoever reads the answer by hand.
    out["song"] = found->claim.song;
    out["mode"] = found->claim.mode;
    out["score"] = found->claim.score;
    return answer(out);
}

ServiceResponse ScoreRoutes::board(const ServiceRequest& r) {
    const std::string player = player_(r);
    const std::string* song = queryValue(r, "song");
    const std::string* mode = queryValue(r, "mode");
    if (!song || !validSong(*song)) return refuse(400, "invalid_request", "song must name a song.");
    if (!mode || !validMode(*mode))
        return refuse(400, "invalid_request", "mode must be \"classic\" or \"song\".");
    const std::string* top = queryValue(r, "top");
    const std::string* max = queryValue(r, "max");
    if (top && max) return refuse(400, "invalid_request", "Ask for top or max, not both.");
    const auto n = count(top ? top : max);
    if ((top || max) && !n)
        return refuse(400, "invalid_request", "top and max are whole numbers from 1 to 100.");
    // *n is set whenever top is, because a malformed value was refused above. With neither
    // parameter given, the window around the player holds up to 10 entries.
    const auto entries =
        top ? store_->top(*song, *mode, *n) : store_->around(*song, *mode, player, n.value_or(10));
    wire::SongBoardAnswer out;
    for (const auto& e : entries) out.entries.push_back({e.position, e.displayName, e.playerId, e.score});
    return answer(json(out));
}

}  // namespace tf::server
