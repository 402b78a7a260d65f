#pragma once
// Shared by the melody-maker tests: the menu (scene 2) and the melody games (scenes 3 and 4) in a
// headless runner, played through the pointer path: note buttons, note rows, panels and falling
// note tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "melody/nota_secim.h"
#include "melody/notes_menu_spawn_controls.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "progress/keys.h"
#include "scenes/shared/melody_parts.h"
#include "scenes/shared/scenes.h"
#include "support/menu_test_support.h"
#include "tiles/object_pooler.h"

namespace tf::test {

inline const char* const kNoteButtons[] = {"",        "Note Do",  "Note Re", "Note Mi",
                                           "Note Fa", "Note Sol", "Note La", "Note Si"};

class MelodyTest : public MenuTest {
protected:
    // The menu as a returning player finds it: the tutorial already seen, so no overlay is in
    // the way of the taps. `before` adds what else earlier launches left in the store.
    void openMenu(const std::function<void(Prefs&)>& before = {}) {
        launch(kMelodyMenuScene, {}, [&](Prefs& p) {
            for (const char* key : {keys::T1, keys::T2, keys::T3}) p.setInt(key, 1);
            if (before) before(p);
        });
    }
    // Picks the free instrument, then adds one row per note number (1 = Do ... 7 = Si).
    void compose(std::initializer_list<int> notes) {
        if (!shown("Note Panel")) tap("Instrument 0");
        for (int n : notes) tap(kNoteButtons[n]);
    }
    void composeAndSave(std::initializer_list<int> notes) {
        compose(notes);
        tap("Save Button");
    }
    std::vector<std::int32_t> melody() const { return NotesMenuSpawnControls::createUserNota; }

    std::vector<GameObject*> rows() {
        std::vector<GameObject*> out;
        GameObject& content = object("Note Content");
        for (int i = 0; i < content.childCount(); ++i)
            if (!content.child(i)->destroyed()) out.push_back(content.child(i));
        return out;
    }
    std::vector<std::string> rowLabels() {
        std::vector<std::string> out;
        for (GameObject* row : rows()) out.push_back(row->child(0)->get<ui::Text>()->text);
        return out;
    }
    GameObject& toggleOf(GameObject& row, const char* note) { return *row.findChild(note); }
    bool isOn(GameObject& row, const char* note) { return toggleOf(row, note).get<ui::Toggle>()->isOn(); }

    // Starts a game from the open game-mode panel and waits for its scene.
    void start(const char* modeButton) {
        tap(modeButton);
        for (int i = 0; i < 30 && scene().buildIndex() == kMelodyMenuScene; ++i) runner().step();
        runner().step();
    }
    // A game scene opened straight away, as the menu leaves the class-wide values for it.
    void openGame(int sceneIndex, std::vector<std::int32_t> notes) {
        NotesMenuSpawnControls::createUserNota = std::move(notes);
        launch(sceneIndex);
    }

    // Note tiles that are falling and can still be touched, lowest first.
    std::vector<GameObject*> fallingTiles() {
        std::vector<GameObject*> out;
        scene().forEach([&](GameObject& o) {
            if (o.tag != "Nota" || !o.activeInHierarchy()) return;
            if (auto* c = o.get<BoxCollider>(); c && c->enabled()) out.push_back(&o);
        });
        std::sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) {
            return a->transform.position().y < b->transform.position().y;
        });
        return out;
    }
    // Waits for the lowest falling tile to come down to `belowY` and presses it with finger `id`.
    GameObject* pressNextTile(int id = 0, float belowY = 1.5f) {
        for (int frame = 0; frame < 600; ++frame) {
            auto tiles = fallingTiles();
            if (!tiles.empty() && tiles.front()->transform.position().y < belowY) {
                GameObject* tile = tiles.front();
                runner().pointerDown(tile->transform.position(), id);
                runner().step();
                return tile;
            }
            runner().step();
        }
        ADD_FAILURE() << "no tile came into view";
        return nullptr;
    }
    int gold() { return store().getInt(keys::EnYuksekSkor); }
    const melody_scene::Instrument& instrument(int i) {
        return melody_scene::instruments().at(std::size_t(i));
    }
};

}  // namespace tf::test
