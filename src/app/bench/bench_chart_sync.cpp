// `--bench chart-sync`: a whole song in SONG mode, played by the bot, and for every tile the time
// between its drawn lower edge reaching the hit line and the audio device's position of its note's
// first sample. The arrival is read from the tile's own picture frame by frame, on the device's
// timeline (interpolated between the frames either side of the line); the note's sample from where
// the backing's voice began in the mixer and where the note lies in it.
//
// In a window (when there is a display and no --headless) the game runs in its own frame loop with
// the SDL audio device, the bot's touches going through SDL's event queue. Each frame is placed on
// the timeline of the samples the device has played at the moment the frame was presented: the
// block the device asked for last is heard from that moment on, over its own length, so the
// position is that block's first sample plus the time since, never past its end. Headless, the
// mixer is driven by the frame clock and the device plays what it is handed as the frame is made.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/bench/bench_support.h"
#include "app/bench/window_hands.h"
#include "app/window_session.h"
#include "art/catalog.h"
#include "backends/headless/headless_runner.h"
#include "backends/sdl/sdl_backend.h"
#include "content/tables.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/store/prefs.h"
#include "platform/ui/sprite.h"
#include "scenes/shared/scenes.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "songmode/song_mode_player.h"

namespace tf::app {

namespace {

// Past this long since the device last asked for a block, it has stood still: a frame shown then
// has no position on its timeline.
constexpr double kDeviceStillSeconds = 4.0 * Mixer::kBlockFrames / kAudioRate;

songmode::SongModePlayer* findPlayer(Scene& scene) {
    for (GameObject* root : scene.roots())
        if (auto* p = root->get<songmode::SongModePlayer>()) return p;
    return nullptr;
}

void chooseTheSong(Engine& engine, int song) {
    songGameLikeTheMenu(engine);
    SelectMusicController::musicListValue = song;
    SelectMusicController::rpm = content::songs()[std::size_t(song)].rpm;
    songmode::choosePlayMode(engine.prefs(), songmode::PlayMode::Song);
}

// Each chart tile's arrival at the hit line, from the frames as they were shown.
class Arrivals {
public:
    explicit Arrivals(const songmode::SongModePlayer& player)
        : player_(player), offsets_(player.chart.tiles.size(), std::nan("")) {}

    // After a frame: `device` is the backing's frames the device had played when it was shown.
    void frameShown(double device) {
        const float line = player_.hitLineY;
        for (std::size_t v = 0; v < player_.views.size(); ++v) {
            const int t = player_.tileOfView(int(v));
            if (t < 0 || !std::isnan(offsets_[std::size_t(t)])) continue;
            const auto& view = player_.views[v];
            const float bottom = view.object->transform.localPosition.y - view.body->size().y / 2;
            auto& before = seen_[t];
            if (!before.empty() && bottom <= line + 1e-4f) {
                // Between the last frame above the line and this one; a held tile stops at the line,
                // so its arrival is where its fall in the frames before meets the line.
                const Seen last = before.back();
                double arrived;
                if (bottom >= line - 1e-4f && before.size() > 1 && last.device > before.front().device) {
                    const Seen first = before.front();
                    const double fallPerFrame =
                        double(first.bottom - last.bottom) / (last.device - first.device);
                    arrived = last.device + double(last.bottom - line) / fallPerFrame;
                } else {
                    const double share = double(last.bottom - line) / double(last.bottom - bottom);
                    arrived = last.device + share * (device - last.device);
                }
                const auto& tile = player_.chart.tiles[std::size_t(t)];
                const double note = (tile.seconds + player_.leadInSeconds) * kAudioRate;
                offsets_[std::size_t(t)] = (arrived - note) / kAudioRate * 1e3;
                continue;
            }
            before.push_back({bottom, device});
            if (before.size() > 2) before.erase(before.begin());
        }
    }
    // A frame shown with tiles in play but no place on the device's timeline.
    void frameLost() { ++lostFrames_; }
    bool anyInPlay() const {
        for (std::size_t v = 0; v < player_.views.size(); ++v)
            if (player_.tileOfView(int(v)) >= 0) return true;
        return false;
    }

    const std::vector<double>& offsets() const { return offsets_; }
    long long lostFrames() const { return lostFrames_; }

private:
    struct Seen {
        float bottom;
        double device;
    };
    const songmode::SongModePlayer& player_;
    std::map<int, std::vector<Seen>> seen_;  // by chart tile: its last two frames above the line
    std::vector<double> offsets_;
    long long lostFrames_ = 0;
};

// What a run found, on the path it took; null when the song gave no chart.
using Report = std::function<int(const songmode::SongModePlayer*, const Arrivals*, const char* path)>;

// The song to its end on the headless runner.
int onTheRunner(const Options& o, int song, const Report& report) {
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.mixAudio = true;
    ho.render = false;
    HeadlessRunner r(ho);
    const AudioClip* backing = nullptr;
    long long backingStart = -1;
    r.engine().mixer().setVoiceStartListener([&](const Mixer::VoiceStart& v) {
        if (backing && v.clip == backing && backingStart < 0) backingStart = v.frame;
    });
    chooseTheSong(r.engine(), song);
    r.loadScene(kSongGameScene);
    songmode::SongModePlayer* player = findPlayer(r.engine().scene());
    if (!player || !player->song || player->chart.tiles.empty()) return report(nullptr, nullptr, "headless");
    backing = player->song->clip.get();
    Arrivals arrivals(*player);
    AutoplayBot bot(1.0f, o.seed);
    const long long most =
        std::llround((player->leadInSeconds + player->chart.tiles.back().endSeconds() + 5) * 60);
    for (long long f = 0; f < most && !player->ended(); ++f) {
        bot.beforeFrame(r);
        // The frame's tiles stand where the music handed over so far puts them; it is mixed after.
        const double device = backingStart < 0 ? 0 : double(r.engine().mixer().framesMixed() - backingStart);
        r.step();
        arrivals.frameShown(device);
    }
    return report(player, &arrivals, "headless");
}

// The device's blocks as it asked for them, from SDL's audio thread.
class DeviceTimeline {
public:
    explicit DeviceTimeline(Mixer& mixer) : mixer_(mixer) {
        mixer_.setBlockListener([this](const Mixer::Block& b) {
            std::lock_guard lock(mutex_);
            blocks_.push_back(b);
        });
        mixer_.setVoiceStartListener([this](const Mixer::VoiceStart& v) {
            std::lock_guard lock(mutex_);
            if (backing_ && v.clip == backing_ && backingStart_ < 0) backingStart_ = v.frame;
        });
    }
    ~DeviceTimeline() {
        mixer_.setBlockListener(nullptr);
        mixer_.setVoiceStartListener(nullptr);
    }
    void follow(const AudioClip* backing) {
        std::lock_guard lock(mutex_);
        backing_ = backing;
    }
    bool backingStarted() const {
        std::lock_guard lock(mutex_);
        return backingStart_ >= 0;
    }
    // The backing's frames played at `at` (steady clock seconds); nothing when the device stood
    // still then, or had not started the backing.
    std::optional<double> playedAt(double at) const {
        std::lock_guard lock(mutex_);
        if (backingStart_ < 0) return std::nullopt;
        auto it = std::find_if(blocks_.rbegin(), blocks_.rend(), [&](const Mixer::Block& b) {
            return !std::isnan(b.askedAt) && b.askedAt <= at;
        });
        if (it == blocks_.rend() || at - it->askedAt > kDeviceStillSeconds) return std::nullopt;
        const double into = std::min(double(it->frames), (at - it->askedAt) * kAudioRate);
        return double(it->firstFrame - backingStart_) + into;
    }

private:
    Mixer& mixer_;
    mutable std::mutex mutex_;
    std::vector<Mixer::Block> blocks_;
    const AudioClip* backing_ = nullptr;
    long long backingStart_ = -1;
};

// The song to its end in the game's own window and frame loop. False when no window opens.
bool inAWindow(const Options& o, int song, int& status, const Report& report) {
    // The same device everywhere, sound card or not; SDL_AUDIODRIVER set by the caller wins.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string why;
    sdl::SdlOptions so;
    so.audioBufferFrames = o.audioBufferFrames;
    so.hidden = true;
    std::unique_ptr<sdl::Window> window = sdl::createWindowBackend(so, &why);
    if (!window) {
        std::printf("chart-sync: no window (%s); on the headless runner\n", why.c_str());
        return false;
    }
    art::setTextRasterizer(&window->text());
    auto engine = std::make_unique<Engine>(EngineOptions{o.seed, true}, Prefs::inMemory(), &window->text());
    Engine& e = *engine;
    auto timeline = std::make_unique<DeviceTimeline>(e.mixer());
    chooseTheSong(e, song);
    e.loader().loadNow(e, kSongGameScene);
    songmode::SongModePlayer* player = findPlayer(e.scene());
    Backend& backend = *window;
    WindowSession session(std::move(window), std::move(engine));
    if (!player || !player->song || player->chart.tiles.empty()) {
        status = report(nullptr, nullptr, "window");
    } else {
        timeline->follow(player->song->clip.get());
        Arrivals arrivals(*player);
        AutoplayBot bot(1.0f, o.seed);
        WindowHands hands(e, backend, true);
        session.placeAndShow();
        if (!session.window().waitForAudio(10)) std::printf("chart-sync: the sound device did not open\n");
        const double most = player->leadInSeconds + player->chart.tiles.back().endSeconds() + 30;
        const double end = now() + most;
        bot.beforeFrame(hands);
        while (!player->ended() && now() < end) {
            const long long frame = e.frameCount();
            if (!session.frame()) break;
            if (e.frameCount() == frame) continue;  // not due yet
            // When the frame's picture went up, on the steady clock.
            const double shown = now() - (backend.seconds() - backend.lastShownAt());
            if (const auto device = timeline->playedAt(shown))
                arrivals.frameShown(*device);
            else if (timeline->backingStarted() && arrivals.anyInPlay())
                arrivals.frameLost();
            bot.beforeFrame(hands);
        }
        status = report(player, &arrivals, "window");
    }
    timeline.reset();
    session.close();
    art::setTextRasterizer(nullptr);
    return true;
}

}  // namespace

int chartSyncBench(const Options& o) {
    const int song = o.song.value_or(0);
    if (song < 0 || song >= int(content::songs().size())) {
        std::fprintf(stderr, "chart-sync: there is no built-in song %d\n", song);
        return 2;
    }
    auto report = [&](const songmode::SongModePlayer* player, const Arrivals* found, const char* path) {
        if (!player || !found) {
            std::fprintf(stderr, "chart-sync: no SONG mode chart for song %d\n", song);
            BenchLine("chart-sync")
                .add("song", (long long)song)
                .add("tiles", 0LL)
                .add("failures", 1LL)
                .add("path", std::string(path))
                .print();
            return 1;
        }
        const Arrivals& arrivals = *found;
        std::vector<double> measured, sizes;
        long long failures = 0, unseen = 0, beyond = 0;
        for (double off : arrivals.offsets()) {
            if (std::isnan(off)) {
                ++unseen;  // a tile never seen to reach the line
                continue;
            }
            measured.push_back(off);
            sizes.push_back(std::abs(off));
        }
        const long long missed = player->tally().count(songmode::Judgment::Miss);
        const double block = 1e3 * double(Mixer::kBlockFrames) / kAudioRate;
        double mean = 0;
        for (double m : measured) mean += m;
        mean = measured.empty() ? 0 : mean / double(measured.size());
        std::sort(sizes.begin(), sizes.end());
        const double p99 =
            sizes.empty()
                ? 0
                : sizes[std::min(sizes.size() - 1, std::size_t(std::ceil(0.99 * double(sizes.size()))) - 1)];
        for (double s : sizes) beyond += s > block;
        const bool ended = player->ended();
        failures = unseen + missed + beyond + arrivals.lostFrames() + (ended ? 0 : 1);
        std::size_t worst = 0;
        for (std::size_t t = 0; t < arrivals.offsets().size(); ++t)
            if (std::abs(arrivals.offsets()[t]) > std::abs(arrivals.offsets()[worst]) ||
                std::isnan(arrivals.offsets()[worst]))
                worst = t;
        std::printf(
            "bench chart-sync: song %d, %s: %zu tiles measured, %lld never reached the line, %lld missed, "
            "%lld beyond one %.1f ms block, %lld frames shown with no device position%s; the furthest off, "
            "tile %zu, %.3f ms\n",
            song, path, measured.size(), unseen, missed, beyond, block, arrivals.lostFrames(),
            ended ? "" : "; the chart never ended", worst, arrivals.offsets()[worst]);
        BenchLine("chart-sync")
            .add("song", (long long)song)
            .add("tiles", (long long)player->chart.tiles.size())
            .add("mean_offset_ms", mean, 3)
            .add("p99_offset_ms", p99, 3)
            .add("failures", failures)
            .add("path", std::string(path))
            .print();
        return failures == 0 ? 0 : 1;
    };
    int status = 0;
    if (!o.headless && sdl::displayNamed() && inAWindow(o, song, status, report)) return status;
    return onTheRunner(o, song, report);
}

}  // namespace tf::app
