// First and later visits of every scene, each run in a fresh process: what a player waits for
// when a scene opens for the first time in a session, and afterwards.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "app/bench/bench_support.h"
#include "art/catalog.h"
#include "backends/headless/headless_runner.h"
#include "melody/move_control.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/on_click_create_note.h"
#include "platform/core/scene_loader.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"

namespace tf::app {
namespace {

constexpr int kScenes = 6;

// The class-wide values each scene's menu leaves for it.
void likeItsMenu(HeadlessRunner& r, int scene) {
    if (scene == kSongGameScene) songGameLikeTheMenu(r.engine());
    if (scene == kScoredMelodyScene || scene == kFreeMelodyScene) {
        NotesMenuSpawnControls::createUserNota = {1, 3, 5, 6, 8, 10, 12, 0};
        ReadyMusicGameController::isTimeActive = scene == kScoredMelodyScene;
        ReadyMusicGameController::isReadyGame = false;
        OnClickCreateNote::isLoseGameScene = scene == kScoredMelodyScene;
        MoveControl::speed = 2;
    }
}

// Builds the scene and runs the frame that first shows it; seconds.
double visit(HeadlessRunner& r, int scene) {
    likeItsMenu(r, scene);
    const double t0 = now();
    r.loadScene(scene);
    r.step();
    return now() - t0;
}

// Stays in a scene as a player would for a moment, at the speed of a real screen.
void stay(HeadlessRunner& r, double seconds) {
    const int frames = int(seconds * 60);
    const double start = now();
    for (int i = 0; i < frames; ++i) {
        r.step();
        const double due = start + (i + 1) / 60.0;
        if (due > now()) std::this_thread::sleep_for(std::chrono::duration<double>(due - now()));
    }
}

}  // namespace

int sceneVisits(const Options& o) {
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.render = true;  // frames build their draw lists, as in a window
    HeadlessRunner r(ho);
    std::array<double, kScenes> first{}, later{};
    // The game opens on the main menu and starts drawing ahead after its first frame; a player
    // takes at least a second to choose where to go.
    first[kMainMenuScene] = visit(r, kMainMenuScene);
    art::drawAheadInBackground();
    stay(r, 1.0);
    // Then every other scene as the menus lead to them, and every scene again.
    for (int scene :
         {kSongMenuScene, kSongGameScene, kMelodyMenuScene, kScoredMelodyScene, kFreeMelodyScene}) {
        first[std::size_t(scene)] = visit(r, scene);
        stay(r, 0.25);
    }
    for (int scene : {kMainMenuScene, kSongMenuScene, kSongGameScene, kMelodyMenuScene, kScoredMelodyScene,
                      kFreeMelodyScene}) {
        later[std::size_t(scene)] = visit(r, scene);
        stay(r, 0.25);
    }
    BenchLine line("scene-visits");
    for (int s = 0; s < kScenes; ++s) {
        line.add("first_" + std::to_string(s) + "_ms", 1e3 * first[std::size_t(s)]);
        line.add("later_" + std::to_string(s) + "_ms", 1e3 * later[std::size_t(s)]);
    }
    line.print();
    return 0;
}

int scenesBench(const Options& o) {
    static const char* const kNames[kScenes] = {"main menu",          "song menu",        "melody menu",
                                                "scored melody game", "free melody game", "song game"};
    std::string command = ownExecutable() + " --bench scene-visits --seed " + std::to_string(o.seed);
    if (!o.cacheDir.empty()) command += " --cache-dir '" + o.cacheDir + "'";
    if (!o.dataDir.empty()) command += " --data-dir '" + o.dataDir + "'";
    command += " 2>/dev/null";
    std::array<double, kScenes> worstFirst{}, worstLater{};
    int failures = 0;
    for (int run = 0; run < o.runs; ++run) {
        FILE* child = popen(command.c_str(), "r");
        std::map<std::string, double> values;
        if (child) {
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, child)) {
                if (std::strncmp(buffer, "bench: ", 7) != 0) continue;
                std::istringstream fields(buffer + 7);
                std::string field;
                while (fields >> field)
                    if (auto eq = field.find('=');
                        eq != std::string::npos && field.compare(0, eq, "name") != 0)
                        values[field.substr(0, eq)] = std::stod(field.substr(eq + 1));
            }
            if (pclose(child) != 0) values.clear();
        }
        if (values.size() != 2 * kScenes) {
            ++failures;
            std::printf("bench scenes: run %d gave no figures\n", run + 1);
            continue;
        }
        for (int s = 0; s < kScenes; ++s) {
            const double f = values["first_" + std::to_string(s) + "_ms"];
            const double l = values["later_" + std::to_string(s) + "_ms"];
            worstFirst[std::size_t(s)] = std::max(worstFirst[std::size_t(s)], f);
            worstLater[std::size_t(s)] = std::max(worstLater[std::size_t(s)], l);
        }
    }
    for (int s = 0; s < kScenes; ++s)
        std::printf(
            "bench scenes: %-18s first visit worst %7.1f ms, later visit worst %6.1f ms (of %d fresh "
            "processes)\n",
            kNames[s], worstFirst[std::size_t(s)], worstLater[std::size_t(s)], o.runs - failures);
    BenchLine("scenes")
        .add("worst_first_visit_ms", *std::max_element(worstFirst.begin(), worstFirst.end()), 1)
        .add("worst_later_visit_ms", *std::max_element(worstLater.begin(), worstLater.end()), 1)
        .add("runs", (long long)o.runs)
        .add("failures", (long long)failures)
        .print();
    return 0;
}

}  // namespace tf::app
