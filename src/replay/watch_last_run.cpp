#include "replay/watch_last_run.h"

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"
#include "progress/sound_manager.h"
#include "replay/board_place_line.h"
#include "replay/run_recorder.h"
#include "replay/watched_replay.h"

namespace tf::replay {

namespace {
constexpr float kClickVolume = 0.25f;

void textsUnder(GameObject& o, std::vector<ui::Text*>& out) {
    if (auto* t = o.get<ui::Text>()) out.push_back(t);
    for (int i = 0; i < o.childCount(); ++i) textsUnder(*o.child(i), out);
}

GameObject* named(GameObject& o, const std::string& name) {
    if (o.name == name) return &o;
    for (int i = 0; i < o.childCount(); ++i)
        if (GameObject* found = named(*o.child(i), name)) return found;
    return nullptr;
}
}  // namespace

void WatchLastRun::OnClickWatch() {
    SoundManager::PlaySound(Sound::OnClick, kClickVolume);
    Engine& engine = Engine::current();
    RunRecorder* recorder = RunRecorder::active();
    if (!recorder || engine.watcher() != recorder || engine.standIn()) return;
    auto run = recorder->sofar(engine);
    if (!run) {
        Log::info("replay: this run was not recorded, so there is nothing to watch");
        return;
    }
    // What the panel said when the run ended: a replay's store knows nothing of the bests from
    // before it (they are not the run's to read), so the panel shows the player's words again.
    std::vector<ui::Text*> shown;
    if (panel) textsUnder(*panel, shown);
    std::vector<std::string> words;
    for (const ui::Text* t : shown) words.push_back(t->text);
    // The panel's board line may still be asking where a new best stands: the panel that comes
    // back goes on asking, where the one the watch replaced left off.
    BoardPlaceLine* place = panel ? panel->get<BoardPlaceLine>() : nullptr;
    auto asking = place ? place->sending() : nullptr;
    auto comeBack = [name = panel ? panel->name : std::string(), words, asking](Scene& scene) {
        for (GameObject* root : scene.roots()) {
            GameObject* again = named(*root, name);
            if (!again) continue;
            std::vector<ui::Text*> texts;
            textsUnder(*again, texts);
            if (texts.size() != words.size()) return;
            for (std::size_t i = 0; i < texts.size(); ++i) texts[i]->text = words[i];
            if (auto* line = again->get<BoardPlaceLine>()) line->carryOn(asking);
            return;
        }
    };
    engine.setStandIn(std::make_unique<WatchedReplay>(std::move(run), std::move(comeBack)));
}

}  // namespace tf::replay
