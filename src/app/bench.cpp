#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <tuple>

#include "app/autoplay.h"
#include "app/run.h"
#include "backends/headless/headless_runner.h"
#include "melody/move_control.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/on_click_create_note.h"
#include "melody/spawn_note.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/services.h"
#include "progress/gold_controller.h"
#include "progress/keys.h"
#include "scenes/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "tiles/object_pooler.h"

namespace tf::app {

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void songGameLikeTheMenu(HeadlessRunner& r) {
    ReadyMusicGameController::isReadyGame = true;
    r.engine().prefs().setInt(keys::ReadyTutorials, 1);
    r.engine().prefs().setInt(keys::EnYuksekSkor, 1000000);
    r.loadScene(kSongGameScene);
}

void melodyGameLikeTheMenu(HeadlessRunner& r) {
    // Do Re Mi Fa Sol La Si and a rest, as the composer would save them.
    NotesMenuSpawnControls::createUserNota = {1, 3, 5, 6, 8, 10, 12, 0};
    ReadyMusicGameController::isTimeActive = false;
    ReadyMusicGameController::isReadyGame = false;
    OnClickCreateNote::isLoseGameScene = false;  // the free game never ends: a long steady run
    MoveControl::speed = 2;
    r.loadScene(kFreeMelodyScene);
}

// Plays with the bot and reports simulated frames per wall-clock second.
int fps(const Options& o, bool melody) {
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.mixAudio = o.mixAudio;
    ho.text = false;
    HeadlessRunner r(ho);
    melody ? melodyGameLikeTheMenu(r) : songGameLikeTheMenu(r);
    // The bot touches every tile, so the run is played to the end rather than frozen at game over.
    AutoplayBot bot(1.0f, o.seed);
    const long long frames = std::llround(o.seconds * 60);
    long long frozen = 0;
    const double t0 = now();
    for (long long f = 0; f < frames; ++f) {
        bot.beforeFrame(r);
        r.step();
        if (r.engine().timeScale() == 0) ++frozen;
    }
    const double wall = now() - t0;
    std::printf(
        "bench %s: %lld frames (%.0f s simulated, %lld frozen) in %.3f s wall = %.0f frames/s (rendering "
        "off, "
        "audio %s)\n",
        melody ? "melody-fps" : "fps", frames, o.seconds, frozen, wall, double(frames) / wall,
        o.mixAudio ? "mixed" : "off");
    return 0;
}

// CPU per frame with the software renderer painting every frame.
int cpu(const Options& o) {
    HeadlessOptions ho;
    ho.seed = o.seed;
    HeadlessRunner r(ho);
    songGameLikeTheMenu(r);
    AutoplayBot bot(o.accuracy, o.seed);
    r.stepSeconds(3);  // let every column fill
    const long long frames = std::llround(std::min(o.seconds, 20.0) * 60);
    double simulate = 0, paint = 0, worst = 0;
    for (long long f = 0; f < frames; ++f) {
        bot.beforeFrame(r);
        const double t0 = now();
        r.step();
        const double t1 = now();
        r.paint();
        const double t2 = now();
        simulate += t1 - t0;
        paint += t2 - t1;
        worst = std::max(worst, t2 - t0);
    }
    std::printf(
        "bench cpu: %lld frames, mean %.3f ms per frame (simulate %.3f ms + draw list and software paint "
        "%.3f "
        "ms), worst %.3f ms\n",
        frames, 1e3 * (simulate + paint) / frames, 1e3 * simulate / frames, 1e3 * paint / frames,
        1e3 * worst);
    return 0;
}

// Audio frames from the start of the first block mixed after the frame that handled a touch to
// the first audible sample of the sound it started. Looping music is muted so only the touch's
// own sound is heard.
int latency(const Options& o, bool melody) {
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.captureAudio = true;
    ho.text = false;
    HeadlessRunner r(ho);
    melody ? melodyGameLikeTheMenu(r) : songGameLikeTheMenu(r);
    r.step();
    r.engine().scene().forEach([](GameObject& obj) {
        for (AudioSource* s : obj.getAll<AudioSource>())
            if (s->loop) s->setVolume(0);
    });
    AutoplayBot bot(1.0f, o.seed);
    const long long frames = std::llround(o.seconds * 60);
    long long measured = 0, sum = 0, worst = 0, inFirstBlock = 0;
    const float threshold = 1e-4f;
    for (long long f = 0; f < frames; ++f) {
        bot.beforeFrame(r);
        const bool touching = bot.lastTouchFrame() == r.engine().frameCount() + 1;
        const long long start = r.audioFramesMixed();
        r.step();
        if (!touching) continue;
        const auto& a = r.audio();
        // Only touches that start from silence tell where their own sound begins.
        bool quietBefore = true;
        for (long long i = std::max(0LL, start - 512); i < start && quietBefore; ++i)
            quietBefore = std::fabs(a[2 * i]) < threshold && std::fabs(a[2 * i + 1]) < threshold;
        if (!quietBefore) continue;
        r.step(3);
        const long long end = std::min<long long>(r.audioFramesMixed(), start + 4096);
        for (long long i = start; i < end; ++i)
            if (std::fabs(a[2 * i]) >= threshold || std::fabs(a[2 * i + 1]) >= threshold) {
                const long long d = i - start;
                ++measured;
                sum += d;
                worst = std::max(worst, d);
                if (d < Mixer::kBlockFrames) ++inFirstBlock;
                break;
            }
        f += 3;
    }
    std::printf(
        "bench %s: %lld touches from silence, touch-to-sound mean %.1f audio frames, worst %lld frames; %lld "
        "of "
        "%lld began in the first %d-frame block mixed after the touch frame\n",
        melody ? "melody-latency" : "latency", measured, measured ? double(sum) / measured : 0.0, worst,
        inFirstBlock, measured, Mixer::kBlockFrames);
    return 0;
}

// A long melody played for an hour by the bot: the scene's object count must not change, and a
// frame late in the run must cost what it costs in a fresh game at the same speed (the game gets
// faster as it goes on, so later minutes bring more notes).
struct SoakMinute {
    double frameUs = 0;
    long long notes = 0;  // tiles that came into play
};

void startSoakGame(HeadlessRunner& r, float speed) {
    std::vector<std::int32_t> melody;
    const std::int32_t notes[] = {1, 3, 5, 6, 8, 10, 12, 0};
    for (int i = 0; i < 5000; ++i) melody.push_back(notes[(i * 5 + i / 8) % 8]);
    NotesMenuSpawnControls::createUserNota = melody;
    ReadyMusicGameController::isTimeActive = false;
    ReadyMusicGameController::isReadyGame = false;
    OnClickCreateNote::isLoseGameScene = false;
    MoveControl::speed = speed;
    r.loadScene(kFreeMelodyScene);
}

SoakMinute playMinute(HeadlessRunner& r, AutoplayBot& bot) {
    const SpawnNote* spawner = nullptr;
    r.engine().scene().forEach([&](GameObject& o) {
        if (auto* s = o.get<SpawnNote>()) spawner = s;
    });
    const long long n = std::max<long long>(1, (long long)NotesMenuSpawnControls::createUserNota.size());
    const int before = spawner ? spawner->sayac : 0;
    constexpr int kFrames = 3600;
    double wall = 0;
    for (int f = 0; f < kFrames; ++f) {
        bot.beforeFrame(r);
        const double t0 = now();
        r.step();
        wall += now() - t0;
    }
    const int after = spawner ? spawner->sayac : 0;
    return {1e6 * wall / kFrames, ((after - before) % n + n) % n};
}

int sceneObjects(HeadlessRunner& r) {
    int n = 0;
    r.engine().scene().forEach([&](GameObject&) { ++n; });
    return n;
}

std::size_t poolSize() { return ObjectPooler::Instance ? ObjectPooler::Instance->pooledObjects.size() : 0; }

int melodySoak(const Options& o) {
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.mixAudio = o.mixAudio;
    ho.text = false;
    const long long minutes = std::max<long long>(2, std::llround(o.seconds / 60));
    SoakMinute first, last, fresh;
    int objectsStart = 0, objectsEnd = 0;
    std::size_t poolStart = 0, poolEnd = 0;
    float lastSpeed = 0;
    {
        HeadlessRunner r(ho);
        startSoakGame(r, 2);
        AutoplayBot bot(1.0f, o.seed);
        first = playMinute(r, bot);
        objectsStart = sceneObjects(r);
        poolStart = poolSize();
        for (long long m = 1; m < minutes - 1; ++m)
            for (int f = 0; f < 3600; ++f) {
                bot.beforeFrame(r);
                r.step();
            }
        lastSpeed = MoveControl::speed;
        last = playMinute(r, bot);
        objectsEnd = sceneObjects(r);
        poolEnd = poolSize();
    }
    {
        HeadlessRunner r(ho);
        startSoakGame(r, lastSpeed);
        AutoplayBot bot(1.0f, o.seed);
        fresh = playMinute(r, bot);
    }
    std::printf(
        "bench: name=melody-soak minutes=%lld objects_start=%d objects_end=%d pool_start=%zu pool_end=%zu "
        "notes_first_minute=%lld frame_us_first_minute=%.1f notes_last_minute=%lld frame_us_last_minute=%.1f "
        "notes_fresh_minute_at_last_speed=%lld frame_us_fresh_minute_at_last_speed=%.1f\n",
        minutes, objectsStart, objectsEnd, poolStart, poolEnd, first.notes, first.frameUs, last.notes,
        last.frameUs, fresh.notes, fresh.frameUs);
    return 0;
}

// The store's cost of booking one hit: AddScore and AddDiaReadyGame with their transactions. Each
// paced booking is timed beside an empty timed stretch of the same loop, the noise floor: what this
// machine's scheduler and clock alone cost the worst moment of a run this long.
int store(const Options& o) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tilefall-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    double worstPaced = 0, worstBackToBack = 0, noiseFloor = 0;
    int failures = 0;
    {
        HeadlessOptions ho;
        ho.seed = o.seed;
        ho.text = false;
        ho.prefsFile = dir / "prefs.sqlite";
        HeadlessRunner r(ho);
        songGameLikeTheMenu(r);
        r.step(2);
        GoldController* bank = GoldController::InstanceGold;
        if (!bank) {
            std::printf("bench store: no bank in the song game\n");
            return 1;
        }
        // Back to back is far beyond any player; one hit a millisecond is still fifty times a fast
        // player's pace and leaves the store's journal folding a moment to catch up, as play does.
        for (const auto& [name, count, pauseMs] :
             {std::tuple{"back to back", 20000, 0}, std::tuple{"one a ms", 5000, 1}}) {
            double sum = 0, worst = 0, floor = 0;
            int over1ms = 0;
            for (int i = 0; i < count; ++i) {
                if (pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                const double t0 = now();
                bank->AddScore();
                bank->AddDiaReadyGame();
                const double d = now() - t0;
                const double e0 = now();
                const double empty = now() - e0;
                sum += d;
                worst = std::max(worst, d);
                floor = std::max(floor, empty);
                if (d >= 1e-3) ++over1ms;
            }
            std::printf(
                "bench store (%s): %d booked hits on a file store, mean %.1f us, worst %.1f us per AddScore "
                "+ AddDiaReadyGame, %d of them 1 ms or more; noise floor (worst empty stretch) %.1f us\n",
                name, count, 1e6 * sum / count, 1e6 * worst, over1ms, 1e6 * floor);
            if (pauseMs) {
                worstPaced = worst;
                noiseFloor = floor;
            } else {
                worstBackToBack = worst;
            }
        }
        // Every booking must be in the file once the writer has caught up.
        Prefs& prefs = r.engine().prefs();
        prefs.flush();
        auto onFile = Prefs::open(ho.prefsFile);
        for (const char* key : {keys::Skor, keys::EnYuksekSkor, keys::diaSkor, keys::diaSkorEksiltme})
            if (onFile->getInt(key) != prefs.getInt(key)) {
                std::printf("bench store: %s is %d in the file, %d in play\n", key, onFile->getInt(key),
                            prefs.getInt(key));
                ++failures;
            }
    }
    // Play in real time: the bot books hits while the store's worker syncs the journal every two
    // seconds and at a pause. A frame that waited for a sync would last as long as the sync.
    double worstFrame = 0;
    Prefs::SyncStats syncs;
    {
        HeadlessOptions ho;
        ho.seed = o.seed;
        ho.text = false;
        ho.mixAudio = false;
        ho.prefsFile = dir / "play.sqlite";
        HeadlessRunner r(ho);
        songGameLikeTheMenu(r);
        AutoplayBot bot(1.0f, o.seed);
        const auto before = r.engine().prefs().syncStats().syncs;
        constexpr int kFrames = 600;
        double next = now();
        for (int f = 0; f < kFrames; ++f) {
            next += 1.0 / 60;
            std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, next - now())));
            bot.beforeFrame(r);
            const double t0 = now();
            if (f == kFrames / 2) Time::setTimeScale(0);       // a pause...
            if (f == kFrames / 2 + 30) Time::setTimeScale(1);  // ...half a second long
            r.step();
            worstFrame = std::max(worstFrame, now() - t0);
        }
        syncs = r.engine().prefs().syncStats();
        syncs.syncs -= before;
        std::printf(
            "bench store (real-time play): %d frames, worst frame %.2f ms, %llu journal syncs, longest "
            "sync %.2f ms\n",
            kFrames, 1e3 * worstFrame, static_cast<unsigned long long>(syncs.syncs),
            1e3 * syncs.longestSyncSeconds);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf(
        "bench: name=store worst_booking_us=%.1f noise_floor_us=%.1f beyond_floor_us=%.1f "
        "back_to_back_worst_us=%.1f worst_frame_ms=%.2f journal_syncs=%llu longest_sync_ms=%.2f "
        "failures=%d\n",
        1e6 * worstPaced, 1e6 * noiseFloor, 1e6 * std::max(0.0, worstPaced - noiseFloor),
        1e6 * worstBackToBack, 1e3 * worstFrame, static_cast<unsigned long long>(syncs.syncs),
        1e3 * syncs.longestSyncSeconds, failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int runBenchmark(const Options& o) {
    if (o.bench == "fps") return fps(o, false);
    if (o.bench == "melody-fps") return fps(o, true);
    if (o.bench == "cpu") return cpu(o);
    if (o.bench == "latency") return latency(o, false);
    if (o.bench == "melody-latency") return latency(o, true);
    if (o.bench == "store") return store(o);
    if (o.bench == "melody-soak") return melodySoak(o);
    std::fprintf(stderr, "unknown benchmark %s (fps, cpu, latency, store, melody-fps, melody-latency, melody-soak)\n",
                 o.bench.c_str());
    return 2;
}

}  // namespace tf::app
