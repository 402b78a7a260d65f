// `--bench chart-sync`: a whole song in SONG mode, played by the bot, and for every tile the time
// between its drawn lower edge reaching the hit line and the audio device's position of its note's
// first sample. The arrival is read from the tile's own picture frame by frame, on the timeline of
// the samples handed to the device (interpolated between the frames either side of the line); the
// note's sample from where the backing's voice began in the mixer and where the note lies in it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "app/autoplay.h"
#include "app/bench/bench_support.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/ui/sprite.h"
#include "scenes/shared/scenes.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "songmode/song_mode_player.h"

namespace tf::app {

namespace {

songmode::SongModePlayer* findPlayer(Scene& scene) {
    for (GameObject* root : scene.roots())
        if (auto* p = root->get<songmode::SongModePlayer>()) return p;
    return nullptr;
}

}  // namespace

int chartSyncBench(const Options& o) {
    const int song = o.song.value_or(0);
    if (song < 0 || song >= int(content::songs().size())) {
        std::fprintf(stderr, "chart-sync: there is no built-in song %d\n", song);
        return 2;
    }
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.mixAudio = true;
    ho.render = false;
    HeadlessRunner r(ho);
    struct Start {
        const AudioClip* clip;
        long long frame;
    };
    std::vector<Start> starts;
    r.engine().mixer().setVoiceStartListener([&](const Mixer::VoiceStart& v) {
        starts.push_back({v.clip, v.frame});
    });
    songGameLikeTheMenu(r.engine());
    SelectMusicController::musicListValue = song;
    SelectMusicController::rpm = content::songs()[std::size_t(song)].rpm;
    songmode::choosePlayMode(r.engine().prefs(), songmode::PlayMode::Song);
    r.loadScene(kSongGameScene);
    songmode::SongModePlayer* player = findPlayer(r.engine().scene());
    if (!player || !player->song || player->chart.tiles.empty()) {
        std::fprintf(stderr, "chart-sync: no SONG mode chart for song %d\n", song);
        BenchLine("chart-sync").add("song", (long long)song).add("tiles", 0LL).add("failures", 1LL).print();
        return 1;
    }
    const auto& tiles = player->chart.tiles;
    AutoplayBot bot(1.0f, o.seed);
    struct Seen {
        float bottom;
        double devicePosition;  // backing frames handed to the device as the frame was made
    };
    std::map<int, std::vector<Seen>> seen;  // by chart tile: its last two frames above the line
    std::vector<double> offsets(tiles.size(), std::nan(""));
    const long long most = std::llround((player->leadInSeconds + tiles.back().endSeconds() + 5) * 60);
    long long backingStart = -1;
    for (long long f = 0; f < most && !player->ended(); ++f) {
        bot.beforeFrame(r);
        if (backingStart < 0)
            for (const Start& s : starts)
                if (player->song->clip && s.clip == player->song->clip.get()) backingStart = s.frame;
        const double device = backingStart < 0 ? 0 : double(r.engine().mixer().framesMixed() - backingStart);
        r.step();
        for (std::size_t v = 0; v < player->views.size(); ++v) {
            const int t = player->tileOfView(int(v));
            if (t < 0 || !std::isnan(offsets[std::size_t(t)])) continue;
            const auto& view = player->views[v];
            const float bottom = view.object->transform.localPosition.y - view.body->size().y / 2;
            auto& before = seen[t];
            if (!before.empty() && bottom <= player->hitLineY + 1e-4f) {
                // Between the last frame above the line and this one; a held tile stops at the line,
                // so its arrival is where its fall in the frames before meets the line.
                const Seen last = before.back();
                double arrived;
                if (bottom >= player->hitLineY - 1e-4f && before.size() > 1) {
                    const Seen first = before.front();
                    const double fallPerFrame =
                        double(first.bottom - last.bottom) / (last.devicePosition - first.devicePosition);
                    arrived = last.devicePosition + double(last.bottom - player->hitLineY) / fallPerFrame;
                } else {
                    const double share =
                        double(last.bottom - player->hitLineY) / double(last.bottom - bottom);
                    arrived = last.devicePosition + share * (device - last.devicePosition);
                }
                const double note = (tiles[std::size_t(t)].seconds + player->leadInSeconds) * kAudioRate;
                offsets[std::size_t(t)] = (arrived - note) / kAudioRate * 1e3;
                continue;
            }
            before.push_back({bottom, device});
            if (before.size() > 2) before.erase(before.begin());
        }
    }
    std::vector<double> measured, sizes;
    int failures = 0;
    for (double off : offsets) {
        if (std::isnan(off)) {
            ++failures;  // a tile never seen to reach the line
            continue;
        }
        measured.push_back(off);
        sizes.push_back(std::abs(off));
    }
    failures += player->tally().count(songmode::Judgment::Miss);
    const double block = 1e3 * double(Mixer::kBlockFrames) / kAudioRate;
    double mean = 0;
    for (double m : measured) mean += m;
    mean = measured.empty() ? 0 : mean / double(measured.size());
    std::sort(sizes.begin(), sizes.end());
    const double p99 =
        sizes.empty()
            ? 0
            : sizes[std::min(sizes.size() - 1, std::size_t(std::ceil(0.99 * double(sizes.size()))) - 1)];
    for (double s : sizes) failures += s > block;
    if (!player->ended()) ++failures;
    BenchLine("chart-sync")
        .add("song", (long long)song)
        .add("tiles", (long long)tiles.size())
        .add("mean_offset_ms", mean, 3)
        .add("p99_offset_ms", p99, 3)
        .add("failures", (long long)failures)
        .print();
    return failures == 0 ? 0 : 1;
}

}  // namespace tf::app
