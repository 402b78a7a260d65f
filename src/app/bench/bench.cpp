// The headless benchmarks: frame rate, software-rendering cost, touch-to-sound latency and the
// store's booking cost. Each counts what went wrong instead of leaving it out, and ends with
// one "bench:" line.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "app/autoplay.h"
#include "app/bench/bench_support.h"
#include "app/run.h"
#include "backends/headless/headless_runner.h"
#include "melody/move_control.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/on_click_create_note.h"
#include "melody/spawn_note.h"
#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "platform/ui/camera.h"
#include "progress/gold_controller.h"
#include "progress/keys.h"
#include "scenes/shared/game_field.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "tiles/object_pooler.h"

namespace tf::app {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double secondsSinceProcessStart() {
    // Field 22 of /proc/self/stat is the start time in clock ticks after boot; the command name
    // in field 2 may hold spaces, so fields are counted from its closing parenthesis.
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double started = std::stod(field) / double(sysconf(_SC_CLK_TCK));
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec) - started;
}

std::string ownExecutable() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("tilefall") : "'" + path.string() + "'";
}

void songGameLikeTheMenu(Engine& engine) {
    ReadyMusicGameController::isReadyGame = true;
    engine.prefs().setInt(keys::ReadyTutorials, 1);
    engine.prefs().setInt(keys::EnYuksekSkor, 1000000);
}

void songGameLikeTheMenu(HeadlessRunner& r) {
    songGameLikeTheMenu(r.engine());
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

BenchLine& BenchLine::add(const std::string& key, double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    fields_.emplace_back(key, text);
    return *this;
}

BenchLine& BenchLine::add(const std::string& key, long long value) {
    fields_.emplace_back(key, std::to_string(value));
    return *this;
}

BenchLine& BenchLine::add(const std::string& key, const std::string& word) {
    fields_.emplace_back(key, word.empty() ? "none" : word);
    return *this;
}

void BenchLine::print() const {
    std::printf("bench: name=%s", name_.c_str());
    for (const auto& [k, v] : fields_) std::printf(" %s=%s", k.c_str(), v.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

namespace {

// Plays with the bot and reports simulated frames per wall-clock second, once with draw lists
// off and once with them on, as a window builds them.
int fps(const Options& o, bool melody) {
    const char* name = melody ? "melody-fps" : "fps";
    const long long frames = std::llround(o.seconds * 60);
    double rate[2] = {0, 0};
    long long frozen[2] = {0, 0};
    for (int withLists = 0; withLists < 2; ++withLists) {
        HeadlessOptions ho;
        ho.seed = o.seed;
        ho.mixAudio = o.mixAudio;
        ho.render = withLists == 1;
        ho.text = withLists == 1;
        HeadlessRunner r(ho);
        melody ? melodyGameLikeTheMenu(r) : songGameLikeTheMenu(r);
        // The bot touches every tile, so the run is played to the end rather than frozen at game over.
        AutoplayBot bot(1.0f, o.seed);
        const double t0 = now();
        for (long long f = 0; f < frames; ++f) {
            bot.beforeFrame(r);
            r.step();
            if (r.engine().timeScale() == 0) ++frozen[withLists];
        }
        const double wall = now() - t0;
        rate[withLists] = double(frames) / wall;
        std::printf(
            "bench %s: draw lists %s: %lld frames (%.0f s simulated, %lld frozen) in %.3f s wall = %.0f "
            "frames/s (audio %s)\n",
            name, withLists ? "on" : "off", frames, o.seconds, frozen[withLists], wall, rate[withLists],
            o.mixAudio ? "mixed" : "off");
    }
    // A frozen frame is one where the game stood still: it costs less than play and says nothing.
    BenchLine(name)
        .add("frames_per_s", rate[1], 0)
        .add("frames_per_s_no_draw_lists", rate[0], 0)
        .add("frames", frames)
        .add("failures", frozen[0] + frozen[1])
        .print();
    return 0;
}

// Columns (0 to 3) that show at least one tile somewhere on screen.
int busyColumns(Engine& e) {
    std::array<bool, game_field::kColumns> busy{};
    for (BoxCollider* c : e.physics().colliders()) {
        if (!c || !c->live()) continue;
        const GameObject& o = c->gameObject();
        if (o.tag != "ShortTile" && o.tag != "PianoTile") continue;
        const Rect r = c->worldRect();
        if (r.y > Camera::orthographicSize || r.y + r.h < -Camera::orthographicSize) continue;
        const int column =
            int(std::floor((r.center().x + game_field::kFieldWidth / 2) / game_field::kColumnWidth));
        if (column >= 0 && column < game_field::kColumns) busy[std::size_t(column)] = true;
    }
    return int(std::count(busy.begin(), busy.end(), true));
}

// CPU per frame with the software renderer painting every frame. Frames in play count, and are
// told apart by how many columns hold tiles (all four is rare: the spawners space tiles out);
// frames where time stood still cost little and say nothing, so they are failures.
int cpu(const Options& o) {
    HeadlessOptions ho;
    ho.seed = o.seed;
    HeadlessRunner r(ho);
    songGameLikeTheMenu(r);
    AutoplayBot bot(1.0f, o.seed);
    // Three seconds of play, painted as a window paints them, before the frames that count.
    for (int f = 0; f < 180; ++f) {
        bot.beforeFrame(r);
        r.step();
        r.paint();
    }
    const long long frames = std::llround(std::min(o.seconds, 20.0) * 60);
    double simulate = 0, paint = 0, worst = 0, worstSimulate = 0;
    long long counted = 0, fourColumns = 0, stood = 0, worstFrame = -1;
    double fourColumnsTime = 0;
    long long byBusy[game_field::kColumns + 1] = {};
    for (long long f = 0; f < frames; ++f) {
        bot.beforeFrame(r);
        const double gameTime = r.engine().gameTime();
        const double t0 = now();
        r.step();
        const double t1 = now();
        r.paint();
        const double t2 = now();
        if (r.engine().timeScale() == 0 || r.engine().gameTime() == gameTime) {
            ++stood;
            continue;
        }
        const int busy = busyColumns(r.engine());
        ++byBusy[busy];
        ++counted;
        simulate += t1 - t0;
        paint += t2 - t1;
        if (busy == game_field::kColumns) {
            ++fourColumns;
            fourColumnsTime += t2 - t0;
        }
        if (t2 - t0 > worst) {
            worst = t2 - t0;
            worstSimulate = t1 - t0;
            worstFrame = f;
        }
    }
    const double mean = counted ? (simulate + paint) / double(counted) : 0;
    std::printf("bench cpu: frames by columns holding tiles: 0: %lld, 1: %lld, 2: %lld, 3: %lld, 4: %lld\n",
                byBusy[0], byBusy[1], byBusy[2], byBusy[3], byBusy[4]);
    std::printf(
        "bench cpu: %lld of %lld frames in play counted (%lld with time standing still are failures); "
        "mean %.3f ms per frame (simulate %.3f ms + draw list and software paint %.3f ms), worst %.3f ms "
        "(frame %lld, simulate %.3f ms); with tiles in all four columns (%lld frames) mean %.3f ms\n",
        counted, frames, stood, 1e3 * mean, counted ? 1e3 * simulate / double(counted) : 0,
        counted ? 1e3 * paint / double(counted) : 0, 1e3 * worst, worstFrame, 1e3 * worstSimulate,
        fourColumns, fourColumns ? 1e3 * fourColumnsTime / double(fourColumns) : 0);
    if (fourColumns == 0) std::printf("bench cpu: no counted frame had tiles in all four columns\n");
    BenchLine("cpu")
        .add("mean_ms", 1e3 * mean)
        .add("worst_ms", 1e3 * worst)
        .add("frames", counted)
        .add("four_column_frames", fourColumns)
        .add("four_column_mean_ms", fourColumns ? 1e3 * fourColumnsTime / double(fourColumns) : 0)
        .add("failures", stood + (counted == 0 ? 1 : 0))
        .print();
    return 0;
}

// Where a clip's own sound begins: its first sample above the threshold of hearing used here.
long long attackFrames(const AudioClip& clip) {
    for (int i = 0; i < clip.frames(); ++i)
        if (std::fabs(clip.samples[2 * std::size_t(i)]) >= 1e-4f ||
            std::fabs(clip.samples[2 * std::size_t(i) + 1]) >= 1e-4f)
            return i;
    return clip.frames();
}

// From the start of the first block mixed after the frame that handled a touch to the first
// audible sample of the sound it started, with the music playing and other sounds about. A touch
// whose sound does not start within 100 ms is a failure.
int latency(const Options& o, bool melody) {
    const char* name = melody ? "melody-latency" : "latency";
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.text = false;
    HeadlessRunner r(ho);
    struct Start {
        long long frame, end;
        long long attack;
    };
    std::vector<Start> oneShots;  // every sound that is not a loop, in the order they began
    bool musicSounding = false;
    r.engine().mixer().setVoiceStartListener([&](const Mixer::VoiceStart& v) {
        if (!v.loop) {
            oneShots.push_back({v.frame, v.frame + v.clip->frames(), attackFrames(*v.clip)});
        } else {
            musicSounding = true;
        }
    });
    melody ? melodyGameLikeTheMenu(r) : songGameLikeTheMenu(r);
    r.step();
    AutoplayBot bot(1.0f, o.seed);
    const long long frames = std::llround(o.seconds * 60);
    constexpr long long kGiveUp = kAudioRate / 10;
    struct Touch {
        long long blockStart;
        bool duringMusic, duringOther;
    };
    std::deque<Touch> waiting;
    std::size_t nextStart = 0;
    long long touches = 0, heard = 0, failures = 0, inFirstBlock = 0, duringMusic = 0, duringOther = 0;
    double sum = 0, worst = 0;
    for (long long f = 0; f < frames; ++f) {
        const long long before = bot.touches();
        bot.beforeFrame(r);
        const long long start = r.audioFramesMixed();
        bool otherSounding = false;
        for (std::size_t i = nextStart; i-- > 0 && !otherSounding;) otherSounding = oneShots[i].end > start;
        for (long long t = before; t < bot.touches(); ++t)
            waiting.push_back({start, musicSounding, otherSounding});
        r.step();
        // Each touch takes the next sound that began after it.
        while (!waiting.empty()) {
            const Touch& t = waiting.front();
            while (nextStart < oneShots.size() && oneShots[nextStart].frame < t.blockStart) ++nextStart;
            if (nextStart < oneShots.size() && oneShots[nextStart].frame < t.blockStart + kGiveUp) {
                const Start& s = oneShots[nextStart++];
                const double ms = 1e3 * double(s.frame - t.blockStart + s.attack) / kAudioRate;
                ++heard;
                sum += ms;
                worst = std::max(worst, ms);
                inFirstBlock += s.frame - t.blockStart < Mixer::kBlockFrames;
            } else if (r.audioFramesMixed() >= t.blockStart + kGiveUp) {
                ++failures;
            } else {
                break;  // its sound may still come
            }
            ++touches;
            duringMusic += t.duringMusic;
            duringOther += t.duringOther;
            waiting.pop_front();
        }
    }
    std::printf(
        "bench %s: %lld touches (%lld while music played, %lld while another sound played), %lld heard, "
        "%lld never heard; touch to first audible sample mean %.2f ms, worst %.2f ms; %lld began in the "
        "first %d-frame block mixed after the touch frame\n",
        name, touches, duringMusic, duringOther, heard, failures, heard ? sum / double(heard) : 0.0, worst,
        inFirstBlock, Mixer::kBlockFrames);
    BenchLine(name)
        .add("touches", touches)
        .add("mean_ms", heard ? sum / double(heard) : 0.0)
        .add("worst_ms", worst)
        .add("in_first_block", inFirstBlock)
        .add("during_music", duringMusic)
        .add("during_other_sounds", duringOther)
        .add("failures", failures + (touches == 0 ? 1 : 0))
        .print();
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
    // What a long game must not do: gather scene objects, or stop bringing notes into play.
    const long long failures = (objectsEnd > objectsStart ? 1 : 0) + (last.notes == 0 ? 1 : 0);
    std::printf(
        "bench: name=melody-soak minutes=%lld objects_start=%d objects_end=%d pool_start=%zu pool_end=%zu "
        "notes_first_minute=%lld frame_us_first_minute=%.1f notes_last_minute=%lld frame_us_last_minute=%.1f "
        "notes_fresh_minute_at_last_speed=%lld frame_us_fresh_minute_at_last_speed=%.1f last_speed=%.1f "
        "failures=%lld\n",
        minutes, objectsStart, objectsEnd, poolStart, poolEnd, first.notes, first.frameUs, last.notes,
        last.frameUs, fresh.notes, fresh.frameUs, double(lastSpeed), failures);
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

int fpsBench(const Options& o, bool melody) { return fps(o, melody); }
int cpuBench(const Options& o) { return cpu(o); }
int latencyBench(const Options& o, bool melody) { return latency(o, melody); }

int runBenchmark(const Options& o) {
    if (o.bench == "fps") return fps(o, false);
    if (o.bench == "melody-fps") return fps(o, true);
    if (o.bench == "cpu") return cpu(o);
    if (o.bench == "latency") return latency(o, false);
    if (o.bench == "melody-latency") return latency(o, true);
    if (o.bench == "device-latency") return deviceLatencyBench(o);
    if (o.bench == "window") return windowBench(o);
    if (o.bench == "scenes") return scenesBench(o);
    if (o.bench == "scene-visits") return sceneVisits(o);
    if (o.bench == "startup") return startupBench(o);
    if (o.bench == "startup-game" || o.bench == "startup-floor") return startupProbe(o);
    if (o.bench == "store") return store(o);
    if (o.bench == "quit") return quitBench(o);
    if (o.bench == "quit-probe") return quitProbe(o);
    if (o.bench == "melody-soak") return melodySoak(o);
    if (o.bench == "chart") return chartBench(o);
    if (o.bench == "chart-sync") return chartSyncBench(o);
    if (o.bench == "import") return importBench(o);
    if (o.bench == "midi-read") return midiReadBench(o);
    std::fprintf(
        stderr,
        "unknown benchmark %s (fps, cpu, latency, device-latency, window, scenes, startup, quit, store, "
        "melody-fps, melody-latency, melody-soak, chart, chart-sync, import FILE, midi-read)\n",
        o.bench.c_str());
    return 2;
}

}  // namespace tf::app
