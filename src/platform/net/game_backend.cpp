/*
 * Turns each game-backend operation into an HTTP request and its JSON answer back into plain
 * result structs. The public methods supply a target, a body where one is posted, a function that
 * takes the typed answer and a function that words a field error; call() does the sending, parsing
 * and error routing they share. A request ends in the result callback or, when the transport, the
 * status or the content fails, in the error handler, and either may be empty. The one state
 * carried between operations is the session ticket, which a successful log-in stores in the
 * engine's backend client.
 */
#include "platform/net/game_backend.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "wire/backend_wire.h"

namespace tf {

namespace {

using nlohmann::json;

// Builds the error for an answer that is not ok. A transport problem takes precedence and the body
// is then not read; otherwise the HTTP status gives default texts, which the service's own report
// may replace.
BackendError errorOf(const BackendAnswer& a) {
    BackendError e;
    e.httpStatus = a.status;
    if (!a.problem.empty()) {
        e.code = a.problem.find("no answer") != std::string::npos ? "timeout" : "no_answer";
        e.message = a.problem;
        return e;
    }
    // These defaults hold for whatever the report leaves empty. A 409 whose report has the code
    // "taken" and no message ends as code "taken" with the message "the service answered HTTP
    // 409"; with both empty, the code is "http_409".
    e.code = "http_" + std::to_string(a.status);
    e.message = "the service answered HTTP " + std::to_string(a.status);
    const auto report = json::parse(a.body, nullptr, false).get<wire::ErrorReport>();
    if (!report.code.empty()) e.code = report.code;
    if (!report.message.empty()) e.message = report.message;
    return e;
}

// The text passed in finishes the sentence "the service's answer ...", which is why the fragments
// given here and in the readers below start with "is", "to the" or "about".
BackendError badAnswer(const std::string& what) {
    return BackendError{0, "bad_answer", "the service's answer " + what};
}

// Sends a request and hands the answer, read as its wire type, to `done`. An answer that is no
// JSON object, or whose fields are not of their types, goes to the error handler with what
// `misread` says was wrong with it.
template <class Answer>
void call(std::string_view method, std::string path, std::string body,
          std::function<std::optional<std::string>(const Answer&)> done,
          std::function<std::string(const wire::FieldError&)> misread, BackendErrorHandler onError) {
    // The callbacks are moved into the closure, which captures no references, so it can run after
    // call() and the operation that started it have returned.
    auto answered = [done = std::move(done), misread = std::move(misread),
                     onError = std::move(onError)](const BackendAnswer& a) {
        if (!a.ok()) {
            if (onError) onError(errorOf(a));
            return;
        }
        // With exceptions turned off, text that does not parse gives a discarded value. That is
        // not an object either, so the one check below catches broken JSON as well as a valid
        // array or number.
        const json body = json::parse(a.body, nullptr, false);
        if (!body.is_object()) {
            if (onError) onError(badAnswer("is not a JSON object"));
            return;
        }
        // Stays empty on success. A reader reports content it cannot accept by returning a text,
        // and a field of the wrong type arrives as a FieldError; both end in the same bad_answer
        // error.
        std::optional<std::string> problem;
        try {
            // The conversion runs before the reader is entered, so an answer with a misread field
            // never reaches the result callback.
            problem = done(body.get<Answer>());
        } catch (const wire::FieldError& e) {
            problem = misread(e);
        }
        if (problem && onError) onError(badAnswer(*problem));
    };
    BackendClient& client = Engine::current().backend();
    // Any method other than "GET" is posted. A GET drops the body, so its callers pass an empty
    // one.
    if (method == "GET")
        client.get(std::move(path), std::move(answered));
    else
        client.post(std::move(path), std::move(body), std::move(answered));
}

// A name that is not valid UTF-8 is the service's to refuse; writing it must not throw here.
std::string written(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

std::string BackendError::report() const {
    // A status of 0 leaves the HTTP part out: status 404 with code "http_404" reads "HTTP 404
    // http_404: ...", while status 0 with code "bad_answer" reads "bad_answer: ...". The
    // parentheses keep the code and message outside the conditional, so they appear in both cases.
    return (httpStatus ? "HTTP " + std::to_string(httpStatus) + " " : std::string()) + code + ": " + message;
}

void GameBackend::LoginWithCustomID(const std::string& customId, bool createAccount, bool includeProfile,
                                    std::function<void(const LoginResult&)> onResult,
                                    BackendErrorHandler onError) {
    call<wire::LoginAnswer>(
        "POST", std::string(wire::kLoginPath),
        written(wire::LoginRequest{customId, createAccount, includeProfile}),
        [onResult = std::move(onResult)](const wire::LoginAnswer& a) -> std::optional<std::string> {
            LoginResult r;
            r.playerId = a.playerId;
            r.newlyCreated = a.created;
            // The profile stays unset when the answer has none, which is different from a profile
            // whose display name is unset.
            if (a.profile) r.profile = PlayerProfile{a.profile->displayName};
            // Every later call of this game proves who it is with the ticket.
            Engine::current().backend().setSessionTicket(a.sessionTicket);
            // Runs after the ticket is stored, so a callback may start the next operation straight
            // away and have it sent with the new ticket.
            if (onResult) onResult(r);
            return std::nullopt;
        },
        [](const wire::FieldError& e) -> std::string {
            // The more specific fields are tested first; whatever remains is reported as a missing
            // player or ticket. A field added to the answer needs its own line here, or it gets
            // that last text.
            if (e.field == "display_name") return "to the log-in has a display name that is not text";
            if (e.field == "profile") return "to the log-in has a profile that is not an object";
            if (e.field == "created") return "to the log-in has a created flag that is not true or false";
            return "to the log-in has no player or ticket";
        },
        std::move(onError));
}

void GameBackend::UpdateUserTitleDisplayName(const std::string& displayName,
                                             std::function<void(const std::string&)> onResult,
                                             BackendErrorHandler onError) {
    call<wire::DisplayNameAnswer>(
        "POST", std::string(wire::kDisplayNamePath), written(wire::DisplayNameRequest{displayName}),
        [onResult = std::move(onResult)](const wire::DisplayNameAnswer& a) -> std::optional<std::string> {
            // Reports the name from the answer, not the one that was asked for; an answer without
            // a name gives an empty string.
            if (onResult) onResult(a.displayName.value_or(""));
            return std::nullopt;
        },
        [](const wire::FieldError&) -> std::string {
            return "to the name change has a name that is not text";
        },
        std::move(onError));
}

void GameBackend::UpdatePlayerStatistics(const std::vector<StatisticUpdate>& statistics,
                                         std::function<void()> onResult, BackendErrorHandler onError) {
    wire::StatisticsRequest request;
    for (const StatisticUpdate& s : statistics) request.statistics.push_back({s.statisticName, s.value});
    // The answer is an empty object; nothing in it is read.
    call<json>(
        "POST", std::string(wire::kStatisticsPath), written(request),
        [onResult = std::move(onResult)](const json&) -> std::optional<std::string> {
            if (onResult) onResult();
            return std::nullopt;
        },
        [](const wire::FieldError&) -> std::string { return {}; }, std::move(onError));
}

void GameBackend::GetLeaderboardAroundPlayer(const std::string& statisticName, int maxResultsCount,
                                             std::function<void(const LeaderboardResult&)> onResult,
                                             BackendErrorHandler onError) {
    call<wire::LeaderboardAnswer>(
        "GET", wire::leaderboardAroundTarget(statisticName, maxResultsCount), "",
        [onResult = std::move(onResult)](const wire::LeaderboardAnswer& a) -> std::optional<std::string> {
            LeaderboardResult r;
            for (const wire::LeaderboardEntry& e : a.entries) {
                // Checked before the cast to int, so the wider value cannot change in narrowing.
                // One bad entry refuses the whole board: the partly filled result is dropped and
                // the error handler is told instead.
                if (e.position < 0 || e.position > 2147483646)
                    return "to the leaderboard has a position out of range";
                r.leaderboard.push_back({int(e.position), e.displayName, e.playerId, e.value});
            }
            if (onResult) onResult(r);
            return std::nullopt;
        },
        [](const wire::FieldError& e) -> std::string {
            // Both conditions are needed to tell a missing list from a fault inside one of its
            // entries, which falls through to the texts below.
            if (e.field == "entries" && e.expected == wire::FieldError::Expected::List)
                return "to the leaderboard has no entries";
            if (e.field == "display_name") return "to the leaderboard has a display name that is not text";
            return "to the leaderboard has an entry without position, player or value";
        },
        std::move(onError));
}

namespace {
std::string base64(const std::string& bytes) {
    // Every started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock adds a terminating
    // zero, hence the extra 1. For 5 bytes that is 4 * 2 + 1 = 9.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    // The returned length leaves out the terminating zero, so the resize cuts it off: 9 becomes 8
    // in the example above. A negative return gives an empty string.
    out.resize(std::size_t(n < 0 ? 0 : n));
    return out;
}

// Shared by sending a score and asking after one, as both answer with the same state. Returns a
// problem text for call() to report, or nothing once the callback has run.
std::optional<std::string> stateOf(const wire::ScoreState& a,
                                   const std::function<void(const SongScoreState&)>& done) {
    // Only these three states reach the game, so a callback needs no branch for others. A new
    // state on the service must be added here first, or its answers become errors.
    if (a.state != "pending" && a.state != "accepted" && a.state != "refused")
        return "about a score has a state it does not know";
    if (done) done(SongScoreState{a.id, a.state, a.reason.value_or("")});
    return std::nullopt;
}
std::string scoreMisread(const wire::FieldError& e) {
    if (e.field == "reason") return "about a score has a reason that is not text";
    return "about a score has no id or state";
}
}  // namespace

void GameBackend::SendSongScore(const std::string& song, const std::string& mode, long long score,
                                const std::string& replayFile,
                                std::function<void(const SongScoreState&)> onResult,
                                BackendErrorHandler onError) {
    call<wire::ScoreState>(
        "POST", std::string(wire::kScoresPath),
        written(wire::ScoreRequest{song, mode, score, base64(replayFile)}),
        [onResult = std::move(onResult)](const wire::ScoreState& a) { return stateOf(a, onResult); },
        scoreMisread, std::move(onError));
}

void GameBackend::GetSongScore(const std::string& id, std::function<void(const SongScoreState&)> onResult,
                               BackendErrorHandler onError) {
    call<wire::ScoreState>(
        "GET", wire::scoreTarget(id), "",
        [onResult = std::move(onResult)](const wire::ScoreState& a) { return stateOf(a, onResult); },
        scoreMisread, std::move(onError));
}

namespace {
// Both song board asks answer with the same list.
void askSongBoard(std::string target, std::function<void(const std::vector<SongBoardEntry>&)> onResult,
                  BackendErrorHandler onError) {
    call<wire::SongBoardAnswer>(
        "GET", std::move(target), "",
        [onResult = std::move(onResult)](const wire::SongBoardAnswer& a) -> std::optional<std::string> {
            std::vector<SongBoardEntry> board;
            for (const wire::SongBoardEntry& e : a.entries) {
                if (e.position < 0 || e.position > 2147483646)
                    return "to the song board has a position out of range";
                board.push_back({int(e.position), e.displayName, e.playerId, e.score});
            }
            // Called once the whole list has passed the range check; an empty list is a valid
            // board and is passed on as such.
            if (onResult) onResult(board);
            return std::nullopt;
        },
        [](const wire::FieldError& e) -> std::string {
            if (e.field == "entries" && e.expected == wire::FieldError::Expected::List)
                return "to the song board has no entries";
            return "to the song board has an entry without position, player or score";
        },
        std::move(onError));
}
}  // namespace

void GameBackend::GetSongLeaderboardAroundPlayer(
    const std::string& song, const std::string& mode, int maxResultsCount,
    std::function<void(const std::vector<SongBoardEntry>&)> onResult, BackendErrorHandler onError) {
    askSongBoard(wire::songLeaderboardAroundTarget(song, mode, maxResultsCount), std::move(onResult),
                 std::move(onError));
}

void GameBackend::GetSongLeaderboardTop(const std::string& song, const std::string& mode, int maxResultsCount,
                                        std::function<void(const std::vector<SongBoardEntry>&)> onResult,
                                        BackendErrorHandler onError) {
    askSongBoard(wire::songLeaderboardTopTarget(song, mode, maxResultsCount), std::move(onResult),
                 std::move(onError));
}

}  // namespace tf
