// `--bench import FILE`: a MIDI file dropped on the song menu, as a player drops one, and the
// frames the menu shows while the song is imported. The import's wall time runs from the frame that
// took the drop to the frame that kept the song (or said why not); the worst frame is the longest
// time between two frames in that span, what a player sees as the window standing still. In a
// window when there is a display (and no --headless), else on the headless runner; the data and
// the sound cache are folders of the run's own, so the song is really rendered and the player's
// own songs are left alone.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/bench/bench_support.h"
#include "art/catalog.h"
#include "backends/headless/headless_runner.h"
#include "backends/sdl/sdl_backend.h"
#include "content/tables.h"
#include "platform/audio/audio.h"
#include "platform/core/paths.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"
#include "progress/wrapped_text.h"
#include "scenes/shared/scenes.h"
#include "songmenu/my_songs.h"
#include "songmenu/my_songs_menu.h"
#include "soundgen/soundgen.h"

namespace tf::app {

namespace {

// The bound a menu's frame keeps to while a song is imported.
constexpr double kFrameBoundMs = 50;
constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kGiveUpSeconds = 600;

MySongsMenu* findMySongs(Scene& scene) {
    MySongsMenu* found = nullptr;
    scene.forEach([&](GameObject& o) {
        if (!found) found = o.get<MySongsMenu>();
    });
    return found;
}

void skipTutorials(Prefs& p) {
    p.setInt(keys::TSplash, 1);
    p.setInt(keys::T4, 1);
    p.setInt(keys::T5, 1);
    p.setInt(keys::ReadyTutorials, 1);
}

// A folder of the run's own, removed when the run ends, the game's folder in effect meanwhile.
struct OwnFolders {
    std::filesystem::path root, data0, cache0;
    OwnFolders() : data0(paths::dataDir()), cache0(paths::cacheDir()) {
        root = std::filesystem::temp_directory_path() / ("tilefall-bench-import-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "cache");
        paths::overrideDataDir(root / "data");
        paths::overrideCacheDir(root / "cache");
    }
    ~OwnFolders() {
        paths::overrideDataDir(data0);
        paths::overrideCacheDir(cache0);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

struct Outcome {
    double seconds = 0, worstFrameMs = 0;
    long long frames = 0, slowFrames = 0;
    bool started = false, ended = false, kept = false;
    std::string said;  // what the menu said about a file it refused
};

// Frames at the game's pace from the drop to the end of the import. `frame` runs one frame of the
// given length, handing it the dropped file when asked; `prefs` is the game's store.
Outcome watchImport(const std::function<void(double dt, const std::string& drop)>& frame,
                    const std::function<Scene&()>& scene, Prefs& prefs, const std::string& file) {
    Outcome out;
    const double start = now();
    double last = start;
    frame(kFrameSeconds, file);
    while (now() - start < kGiveUpSeconds) {
        const double wait = kFrameSeconds - (now() - last);
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        const double t = now();
        frame(t - last, "");
        const double gap = (now() - last) * 1e3;  // from the last frame's start to this one's end
        last = t;
        ++out.frames;
        out.worstFrameMs = std::max(out.worstFrameMs, gap);
        if (gap > kFrameBoundMs) ++out.slowFrames;
        MySongsMenu* mine = findMySongs(scene());
        if (mine && mine->importing()) out.started = true;
        if (out.started && (!mine || !mine->importing())) {
            out.ended = true;
            break;
        }
        if (!out.started && mine && mine->noticePanel && mine->noticePanel->activeSelf()) {
            out.ended = true;  // refused before any work began
            break;
        }
    }
    out.seconds = now() - start;
    out.kept = songmenu::mySongs(prefs).size() == 1;
    if (MySongsMenu* mine = findMySongs(scene());
        mine && !out.kept && mine->noticePanel && mine->noticePanel->activeSelf() && mine->noticeText)
        out.said = mine->noticeText->text();
    return out;
}

Outcome inHeadless(const Options& o, const std::string& file) {
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.render = true;
    HeadlessRunner r(ho);
    skipTutorials(r.engine().prefs());
    r.loadScene(kSongMenuScene);
    r.step(10);
    return watchImport(
        [&](double dt, const std::string& drop) {
            if (!drop.empty()) r.dropFile(drop);
            r.stepLasting(dt);
        },
        [&]() -> Scene& { return r.engine().scene(); }, r.engine().prefs(), file);
}

bool inWindow(const Options& o, const std::string& file, Outcome& out) {
    std::string why;
    sdl::SdlOptions so;
    so.audioBufferFrames = o.audioBufferFrames;
    std::unique_ptr<Backend> backend = sdl::createWindowBackend(so, &why);
    if (!backend) {
        std::printf("import: no window (%s); on the headless runner\n", why.c_str());
        return false;
    }
    art::setTextRasterizer(&backend->text());
    auto engine = std::make_unique<Engine>(EngineOptions{o.seed, true}, Prefs::inMemory(), &backend->text());
    skipTutorials(engine->prefs());
    engine->loader().loadNow(*engine, kSongMenuScene);
    backend->startAudio(engine->mixer());
    std::vector<PointerInput> pointers;
    KeyInput keys;
    auto frame = [&](double dt, const std::string& drop) {
        pointers.clear();
        keys = {};
        backend->pollEvents(pointers, keys);
        if (!drop.empty()) keys.droppedFiles.push_back(drop);
        engine->frame(dt, pointers, keys);
        backend->present(engine->drawList());
    };
    for (int i = 0; i < 10; ++i) frame(kFrameSeconds, "");
    out = watchImport(
        frame, [&]() -> Scene& { return engine->scene(); }, engine->prefs(), file);
    backend->stopAudio();
    engine.reset();
    art::setTextRasterizer(nullptr);
    return true;
}

}  // namespace

int importBench(const Options& o) {
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(o.benchFile, ec);
    if (o.benchFile.empty() || !std::filesystem::is_regular_file(file, ec)) {
        std::fprintf(stderr, "import: give a MIDI file: --bench import FILE\n");
        return 2;
    }
    OwnFolders folders;
    // The game's own sounds are in a player's cache after their first launch; the song is not.
    const double t0 = now();
    const soundgen::ContentRendered sounds = soundgen::renderAllContent(content::dir());
    std::printf("import: the game's %d sounds rendered into a fresh cache in %.1f s\n", sounds.clips,
                now() - t0);
    Outcome out;
    const bool window = !o.headless && sdl::displayNamed() && inWindow(o, file.string(), out);
    if (!window) out = inHeadless(o, file.string());
    std::printf("bench import: %s %s in %.3f s (%s), %lld frames, worst %.1f ms, %lld over %.0f ms%s%s\n",
                file.filename().c_str(), out.kept ? "imported" : "not imported", out.seconds,
                window ? "window" : "headless", out.frames, out.worstFrameMs, out.slowFrames, kFrameBoundMs,
                out.ended ? "" : "; it never ended", out.said.empty() ? "" : ("; " + out.said).c_str());
    BenchLine("import")
        .add("seconds", out.seconds)
        .add("worst_frame_ms", out.worstFrameMs, 1)
        .add("failures", (out.kept ? 0LL : 1LL) + out.slowFrames)
        .print();
    return 0;
}

}  // namespace tf::app
