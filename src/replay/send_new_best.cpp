#include "replay/send_new_best.h"

#include <memory>
#include <optional>

#include "content/tables.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/net/game_backend.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "replay/replay.h"
#include "replay/run_recorder.h"
#include "results/results_panel.h"

namespace tf::replay {

namespace {
const char* const kVerifying = "verifying...";
const char* const kOffline = "OFFLINE: THE BEST IS KEPT ON THIS DEVICE";
const char* const kRefused = "REFUSED BY THE SONG BOARD'S VERIFIER";
const char* const kNotTaken = "THE SONG BOARD DID NOT TAKE IT";
const char* const kStillVerifying = "STILL VERIFYING: SEE THE SONG BOARD LATER";
constexpr const char* kMode = "song";  // the results panel ends SONG mode's runs

// No answer at all is the game being offline; an answer that says no is the service's refusal.
const char* sayingFor(const BackendError& e) { return e.httpStatus == 0 ? kOffline : kNotTaken; }

// One answer of the service, whichever way it went.
template <class T>
struct Answer {
    std::optional<T> value;
    std::optional<BackendError> error;
    bool in() const { return value || error; }
};
}  // namespace

void SendNewBest::start() { startRoutine(Sending()); }

Routine SendNewBest::Sending() {
    // The frame that showed the panel ends first: the run sent is the run the panel shows, whole.
    co_await NextFrame();
    Engine& engine = Engine::current();
    RunRecorder* recorder = RunRecorder::active();
    if (!results || !results->newBest || !line) co_return;
    // A replay (watched, or played again by a verifier) sends nothing: only the player's own run.
    if (!recorder || engine.watcher() != recorder || engine.standIn()) co_return;
    // A player's own song is theirs alone: no verifier has its notes.
    if (results->song < 0 || results->song >= int(content::songs().size())) co_return;
    const std::shared_ptr<const Replay> run = recorder->sofar(engine);
    if (!run) co_return;
    if (Device::identity(engine.prefs()).id.empty()) {
        line->text = kOffline;
        co_return;
    }
    line->text = kVerifying;

    auto failed = [this](const BackendError& e) {
        Log::info("The new best could not go to the song board: " + e.report());
        line->text = sayingFor(e);
    };
    auto login = std::make_shared<Answer<LoginResult>>();
    GameBackend::LoginWithCustomID(
        Device::uniqueIdentifier(), /*createAccount=*/true, /*includeProfile=*/false,
        [login](const LoginResult& r) { login->value = r; },
        [login](const BackendError& e) { login->error = e; });
    while (!login->in()) co_await NextFrame();
    if (login->error) co_return failed(*login->error);

    const std::string song = std::to_string(results->song);
    auto sent = std::make_shared<Answer<SongScoreState>>();
    GameBackend::SendSongScore(
        song, kMode, run->claim.score, encode(*run), [sent](const SongScoreState& s) { sent->value = s; },
        [sent](const BackendError& e) { sent->error = e; });
    while (!sent->in()) co_await NextFrame();
    if (sent->error) co_return failed(*sent->error);

    SongScoreState state = *sent->value;
    for (int ask = 0; state.state == "pending" && ask < kStateAsks; ++ask) {
        co_await WaitRealSeconds(kSecondsBetweenAsks);
        auto asked = std::make_shared<Answer<SongScoreState>>();
        GameBackend::GetSongScore(
            state.id, [asked](const SongScoreState& s) { asked->value = s; },
            [asked](const BackendError& e) { asked->error = e; });
        while (!asked->in()) co_await NextFrame();
        if (asked->error) co_return failed(*asked->error);
        state = *asked->value;
    }
    if (state.state == "pending") {
        line->text = kStillVerifying;
        co_return;
    }
    if (state.state == "refused") {
        Log::info("The song board's verifier refused the new best: " + state.reason);
        line->text = kRefused;
        co_return;
    }

    auto board = std::make_shared<Answer<std::vector<SongBoardEntry>>>();
    GameBackend::GetSongLeaderboardAroundPlayer(
        song, kMode, 1, [board](const std::vector<SongBoardEntry>& b) { board->value = b; },
        [board](const BackendError& e) { board->error = e; });
    while (!board->in()) co_await NextFrame();
    if (board->error) co_return failed(*board->error);
    const std::string me = login->value->playerId;
    for (const SongBoardEntry& e : *board->value)
        if (e.playerId == me) {
            line->text = "#" + std::to_string(e.position + 1) + " ON THIS SONG'S BOARD";
            co_return;
        }
    line->text = kNotTaken;
}

void SendNewBest::remap(const CloneMap& m) {
    m(results);
    m(line);
}

}  // namespace tf::replay
