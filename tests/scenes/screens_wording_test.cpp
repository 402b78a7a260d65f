// One word for each thing on every screen, and every question with its buttons in one order: the
// way back on the left (grey), the yes on the right.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "art/catalog.h"
#include "melody/notes_menu_spawn_controls.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/select_music_controller.h"
#include "support/menu_test_support.h"

namespace tf::test {
namespace {

class Screens : public MenuTest {
protected:
    // Sets the static hand-overs before the launch, since the scene reads them as it starts and a
    // value from the scene opened before would otherwise carry over. The three notes give the
    // melody scenes something to play.
    void open(int scene) {
        resetClassWide();
        SelectMusicController::musicListValue = 0;
        ReadyMusicGameController::isReadyGame = scene == kSongGameScene;
        ReadyMusicGameController::isTimeActive = scene == kScoredMelodyScene;
        NotesMenuSpawnControls::createUserNota = {1, 3, 5};
        launch(scene, {}, [](Prefs& p) { p.setInt(keys::TSplash, 1); });
    }
    // Every label of the scene, hidden panels included.
    std::vector<std::string> texts() {
        // The strings are copied, so the list stays usable whatever the scene does next.
        std::vector<std::string> out;
        this->scene().forEach([&](GameObject& o) {
            if (auto* t = o.get<ui::Text>()) out.push_back(t->text);
        });
        return out;
    }
};

TEST_F(Screens, SayDiamondsAndMyMelodiesEverywhere) {
    // The word boundaries keep longer words out: "Gems" and "gem" match whatever their case,
    // "gemstone" does not, and "fortune" is no "tune".
    const std::regex gem("\\bgems?\\b", std::regex::icase), tune("\\btunes?\\b", std::regex::icase);
    int myMelodies = 0;
    for (int scene = 0; scene <= kSongGameScene; ++scene) {
        open(scene);
        for (const std::string& t : texts()) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ": \"" + t + "\"");
            EXPECT_FALSE(std::regex_search(t, gem));
            EXPECT_FALSE(std::regex_search(t, tune)) << "songs are songs, the player's own are melodies";
            // Adds 1 for a label that is exactly this text, capitals included. The count runs on
            // through every scene, so the total checked at the end is for the whole game, not for
            // one screen.
            myMelodies += t == "MY MELODIES";
        }
    }
    EXPECT_EQ(myMelodies, 2) << "the melody maker's button and the panel it opens";
}

TEST_F(Screens, EveryQuestionPutsTheWayBackOnTheLeft) {
    // `back` and `yes` are the names of button objects directly under the panel, joined into a
    // path such as "Quit Panel/Cancel". They are not the words on the labels.
    struct Question {
        int scene;
        const char *panel, *back, *yes;
    };
    const Question questions[] = {
        {kSongMenuScene, "Gold Song Purchase", "Cancel", "Buy"},
        {kSongMenuScene, "Diamond Song Purchase", "Cancel", "Buy"},
        {kSongMenuScene, "Gold Button Purchase", "Cancel", "Buy"},
        {kSongMenuScene, "Diamond Button Purchase", "Cancel", "Buy"},
        {kSongMenuScene, "Remove Panel", "Keep", "Remove"},
        {kSongMenuScene, "Import Panel", "Close", "Import"},
        {kMelodyMenuScene, "Get Gold Panel", "Cancel", "Buy"},
        {kMelodyMenuScene, "Get Dia Panel", "Cancel", "Buy"},
        {kMainMenuScene, "Change Name Panel", "Cancel", "Submit"},
        {kMainMenuScene, "Quit Panel", "Cancel", "Quit"},
    };
    const SpritePtr grey = art::sprite("ui.button.grey");
    for (const Question& q : questions) {
        SCOPED_TRACE(q.panel);
        // The scene is launched anew for each question and the panel is read where it was built,
        // without being opened.
        open(q.scene);
        GameObject& back = object(std::string(q.panel) + "/" + q.back);
        GameObject& yes = object(std::string(q.panel) + "/" + q.yes);
        EXPECT_LT(back.get<ui::RectTransform>()->rect().center().x,
                  yes.get<ui::RectTransform>()->rect().center().x);
        EXPECT_EQ(back.get<ui::Image>()->sprite, grey);
        // The yes may have any sprite but the grey one, so buttons of different colours pass.
        EXPECT_NE(yes.get<ui::Image>()->sprite, grey);
    }
}

}  // namespace
}  // namespace tf::test
