#include "replay/board_place_line.h"

#include <optional>
#include <vector>

#include "content/tables.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/net/game_backend.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "replay/run_recorder.h"

namespace tf::replay {

namespace {
const char* const kVerifying = "verifying...";
const char* const kOffline = "OFFLINE: THE BEST IS KEPT ON THIS DEVICE";
const char* const kRefused = "REFUSED BY THE SONG BOARD'S VERIFIER";
const char* const kNotTaken = "THE SONG BOARD DID NOT TAKE IT";
const char* const kStillVerifying = "STILL VERIFYING: SEE THE SONG BOARD LATER";

// No answer at all is the game being offline; an answer that says no is the service's refusal.
const char* sayingFor(const BackendError& e) { return e.httpStatus == 0 ? kOffline : kNotTaken; }

// One answer of the service, whichever way it went. It is shared with the call that fills it, so an
// answer that lands while no panel is asking (hidden, or rebuilt by a WATCH) is there when one is.
template <class T>
struct Answer {
    std::optional<T> value;
    std::optional<BackendError> error;
    bool in() const { return value || error; }
};
template <class T>
using Awaited = std::shared_ptr<Answer<T>>;
}  // namespace

struct BoardPlaceLine::Sending {
    int song = 0;
    Mode mode = Mode::Classic;
    std::shared_ptr<const Replay> run;  // taken once the frame that showed the panel has ended
    Awaited<LoginResult> login;
    Awaited<SongScoreState> sent;
    std::optional<SongScoreState> state;  // as last answered
    int asks = 0;
    Awaited<SongScoreState> asked;  // the ask under way
    Awaited<std::vector<SongBoardEntry>> board;
    bool through = false;  // the line says how it ended (or there was nothing to send)
};

namespace {
// Only the player's own run is sent: not a replay being watched or played again by a verifier.
RunRecorder* playersRecorder(Engine& engine) {
    RunRecorder* recorder = RunRecorder::active();
    return recorder && engine.watcher() == recorder && !engine.standIn() ? recorder : nullptr;
}
}  // namespace

void BoardPlaceLine::send(int song, Mode mode) {
    auto s = std::make_shared<Sending>();
    s->song = song;
    s->mode = mode;
    // Asked and answered now, as well as when the run is taken: a watch that ends meanwhile must
    // not turn a run it played into one of the player's.
    if (!playersRecorder(Engine::current())) {
        stopAllRoutines();
        s->through = true;
        sending_ = std::move(s);
        return;
    }
    ask(std::move(s));
}

void BoardPlaceLine::carryOn() {
    if (sending_ && !sending_->through) ask(sending_);
}

void BoardPlaceLine::carryOn(std::shared_ptr<Sending> sending) {
    if (!sending) return;
    sending_ = std::move(sending);
    carryOn();
}

void BoardPlaceLine::ask(std::shared_ptr<Sending> s) {
    // One asking at a time: a new best sent replaces the one before on this line.
    stopAllRoutines();
    sending_ = s;
    startRoutine(Asking(std::move(s)));
}

// Each step is taken once whichever panel takes it: a panel carrying on after a WATCH waits for the
// answers still due and asks only what was not asked yet.
Routine BoardPlaceLine::Asking(std::shared_ptr<Sending> s) {
    Engine& engine = Engine::current();
    auto over = [&](const char* saying) {
        if (saying) line->text = saying;
        s->through = true;
    };
    auto failed = [&](const BackendError& e) {
        Log::info("The new best could not go to the song board: " + e.report());
        over(sayingFor(e));
    };
    if (!line) co_return;
    if (!s->run) {
        // The frame that showed the panel ends first: the run sent is the run the panel shows, whole.
        co_await NextFrame();
        RunRecorder* recorder = playersRecorder(engine);
        const bool boardSong = s->song >= 0 && s->song < int(content::songs().size());
        if (recorder && boardSong) s->run = recorder->sofar(engine);
        if (!s->run) co_return over(nullptr);
        if (Device::identity(engine.prefs()).id.empty()) co_return over(kOffline);
        line->text = kVerifying;
    }
    const std::string song = std::to_string(s->song);
    const std::string mode = modeName(s->mode);

    if (!s->login) {
        s->login = std::make_shared<Answer<LoginResult>>();
        GameBackend::LoginWithCustomID(
            Device::uniqueIdentifier(), /*createAccount=*/true, /*includeProfile=*/false,
            [a = s->login](const LoginResult& r) { a->value = r; },
            [a = s->login](const BackendError& e) { a->error = e; });
    }
    while (!s->login->in()) co_await NextFrame();
    if (s->login->error) co_return failed(*s->login->error);

    if (!s->sent) {
        s->sent = std::make_shared<Answer<SongScoreState>>();
        GameBackend::SendSongScore(
            song, mode, s->run->claim.score, encode(*s->run),
            [a = s->sent](const SongScoreState& st) { a->value = st; },
            [a = s->sent](const BackendError& e) { a->error = e; });
    }
    while (!s->sent->in()) co_await NextFrame();
    if (s->sent->error) co_return failed(*s->sent->error);
    if (!s->state) s->state = *s->sent->value;

    while (s->state->state == "pending" && s->asks < kStateAsks) {
        if (!s->asked) {
            co_await WaitRealSeconds(kSecondsBetweenAsks);
            s->asked = std::make_shared<Answer<SongScoreState>>();
            GameBackend::GetSongScore(
                s->state->id, [a = s->asked](const SongScoreState& st) { a->value = st; },
                [a = s->asked](const BackendError& e) { a->error = e; });
        }
        while (!s->asked->in()) co_await NextFrame();
        if (s->asked->error) co_return failed(*s->asked->error);
        s->state = *s->asked->value;
        s->asked.reset();
        ++s->asks;
    }
    if (s->state->state == "pending") co_return over(kStillVerifying);
    if (s->state->state == "refused") {
        Log::info("The song board's verifier refused the new best: " + s->state->reason);
        co_return over(kRefused);
    }

    if (!s->board) {
        s->board = std::make_shared<Answer<std::vector<SongBoardEntry>>>();
        GameBackend::GetSongLeaderboardAroundPlayer(
            song, mode, 1, [a = s->board](const std::vector<SongBoardEntry>& b) { a->value = b; },
            [a = s->board](const BackendError& e) { a->error = e; });
    }
    while (!s->board->in()) co_await NextFrame();
    if (s->board->error) co_return failed(*s->board->error);
    const std::string me = s->login->value->playerId;
    for (const SongBoardEntry& e : *s->board->value)
        if (e.playerId == me)
            co_return over(("#" + std::to_string(e.position + 1) + " ON THIS SONG'S BOARD").c_str());
    over(kNotTaken);
}

void BoardPlaceLine::remap(const CloneMap& m) { m(line); }

}  // namespace tf::replay
