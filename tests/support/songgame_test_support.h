#pragma once
// Shared by the song game tests: the real scene 5 in the headless runner, started the way the
// song menu starts it, and a player's hands (taps on tiles, on the empty field, on buttons).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/net/ads.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "tiles/score_manager.h"

namespace tf {
class BackendClient;
}

namespace tf::test {

inline GameObject* findObject(Scene& scene, std::string_view name) {
    GameObject* found = nullptr;
    scene.forEach([&](GameObject& o) {
        if (!found && o.name == name) found = &o;
    });
    return found;
}

class SongGame {
public:
    struct Start {
        std::uint32_t seed = 7;
        int gold = 0;
        bool tutorialSeen = true;
        BackendClient* backend = nullptr;      // where adverts are fetched; none: the engine's own client
        std::filesystem::path prefsFile = {};  // empty: a store in memory
        std::string backendUrl = {};           // the engine's client: "" the in-process service
        int width = kDesignWidth, height = kDesignHeight;  // the screen in pixels
    };

    // The song menu's hand-over: first song, first music button, a song game started.
    static void chooseLikeTheSongMenu() {
        resetClassWide();
        SelectMusicController::musicListValue = 0;
        MusicMenuController::selectedMusicValue = 0;
        ReadyMusicGameController::isReadyGame = true;
        ReadyMusicGameController::butonPuanBonus = 1;
    }

    explicit SongGame(Start start) : runner_(options(start)) {
        Prefs& store = runner_.engine().prefs();
        if (start.tutorialSeen) store.setInt(keys::ReadyTutorials, 1);
        store.setInt(keys::EnYuksekSkor, start.gold);
        runner_.engine().ads().setBackend(start.backend);
        runner_.loadScene(kSongGameScene);
    }
    SongGame() : SongGame(Start{}) {}

    HeadlessRunner& runner() { return runner_; }
    Engine& engine() { return runner_.engine(); }
    Scene& scene() { return runner_.engine().scene(); }
    Prefs& prefs() { return runner_.engine().prefs(); }
    ScoreManager& scoreManager() { return *ScoreManager::Instance; }

    GameObject& object(std::string_view name) {
        GameObject* o = findObject(scene(), name);
        EXPECT_NE(o, nullptr) << "no object named " << name;
        return *o;
    }
    ui::Text& label(std::string_view name) { return *object(name).get<ui::Text>(); }
    ui::Button& button(std::string_view name) { return *object(name).get<ui::Button>(); }

    int gold() { return prefs().getInt(keys::EnYuksekSkor); }
    int runScore() { return prefs().getInt(keys::Skor); }
    int diamonds() { return prefs().getInt(keys::diaSkor); }
    std::string lives() { return label("Lives Text").text; }
    bool gameOverShown() { return object("Game Over Panel").activeInHierarchy(); }

    // The columns of a spawner and their tiles.
    std::vector<GameObject*> tiles(std::string_view spawner) {
        std::vector<GameObject*> out;
        GameObject& s = object(spawner);
        for (int i = 0; i < s.childCount(); ++i) out.push_back(s.child(i)->child(0));
        return out;
    }
    std::vector<GameObject*> shortTiles() { return tiles("Short Tile Spawner"); }
    std::vector<GameObject*> longTiles() { return tiles("Long Tile Spawner"); }

    // A finger taps the UI object: down in one frame, up in the next.
    void tap(std::string_view name) { runner_.tap(object(name)); }

    // The lowest tile that can still be hit and is far enough on screen to reach; null if none.
    GameObject* tileInReach(bool shortOnes = true, bool longOnes = true) {
        GameObject* best = nullptr;
        float bestY = 1e9f;
        auto consider = [&](GameObject* t) {
            if (!t->activeInHierarchy()) return;
            auto* box = t->get<BoxCollider>();
            if (!box->enabled()) return;
            const Rect r = box->worldRect();
            if (r.y > kReachTop || r.y + r.h < -Camera::orthographicSize + 0.3f) return;
            if (r.y < bestY) bestY = r.y, best = t;
        };
        if (shortOnes)
            for (GameObject* t : shortTiles()) consider(t);
        if (longOnes)
            for (GameObject* t : longTiles()) consider(t);
        return best;
    }

    // Where a finger lands to touch a tile: low on it, and on the screen.
    static Vec2 touchPoint(const GameObject& tile) {
        const Rect r = tile.get<BoxCollider>()->worldRect();
        const float y = std::max(r.y + 0.3f, -Camera::orthographicSize + 0.2f);
        return {r.center().x, std::min(y, kReachTop + 0.3f)};
    }

    // Steps until a tile is in reach, then touches it with a press and a release in the same
    // frame: one hit, and nothing held. Returns the tile.
    GameObject* hitOneTile(bool shortOnes = true, bool longOnes = true, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (GameObject* t = tileInReach(shortOnes, longOnes)) {
                runner_.pointerDown(touchPoint(*t), kHand);
                runner_.pointerUp(kHand);
                runner_.step();
                return t;
            }
            runner_.step();
        }
        ADD_FAILURE() << "no tile came within reach";
        return nullptr;
    }
    void hitTiles(int n) {
        for (int i = 0; i < n; ++i) hitOneTile();
    }

    // Lets time run for a while, touching every tile (but `spare`) that is about to leave the
    // screen.
    void playFor(double seconds, const GameObject* spare = nullptr) {
        const int frames = int(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            for (GameObject* t : shortTiles())
                if (t != spare) saveIfLow(t);
            for (GameObject* t : longTiles())
                if (t != spare) saveIfLow(t);
            runner_.step();
        }
    }

    // A point of the play field beside every tile, where a touch meets the field's own control.
    Vec2 emptySpot() {
        for (float y = 3.5f; y > -4.5f; y -= 0.25f)
            for (float x = -2.5f; x <= 2.5f; x += 0.5f) {
                GameObject* hit = engine().input().hitTest(scene(), Camera::worldToCanvas({x, y}));
                if (hit && hit->name == "Empty Field") return {x, y};
            }
        ADD_FAILURE() << "the field has no empty spot";
        return {};
    }
    void tapEmptyField() {
        runner_.pointerDown(emptySpot(), kHand);
        runner_.pointerUp(kHand);
        runner_.step();
    }

    // Game over the quick way: three touches beside the tiles.
    void loseAllLives() {
        while (ScoreManager::comboScore > 0 && !gameOverShown()) tapEmptyField();
    }

private:
    static constexpr int kHand = 3;
    static constexpr float kReachTop = 3.2f;  // below the display at the top

    static HeadlessOptions options(const Start& start) {
        HeadlessOptions o;
        o.seed = start.seed;
        o.prefsFile = start.prefsFile;
        o.backend.url = start.backendUrl;
        o.width = start.width;
        o.height = start.height;
        o.mixAudio = false;
        return o;
    }
    void saveIfLow(GameObject* t) {
        if (!t->activeInHierarchy() || !t->get<BoxCollider>()->enabled()) return;
        const Rect r = t->get<BoxCollider>()->worldRect();
        if (r.y > -3.6f) return;
        runner_.pointerDown(touchPoint(*t), kHand + 1);
        runner_.pointerUp(kHand + 1);
    }

    HeadlessRunner runner_;
};

// Every song game test starts from process start with the song menu's choice made.
class SongGameTest : public ::testing::Test {
protected:
    void SetUp() override { SongGame::chooseLikeTheSongMenu(); }
};

}  // namespace tf::test
