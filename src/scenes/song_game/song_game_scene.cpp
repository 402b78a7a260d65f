// The song game ("ReadyMusic", scene 5): the chosen song plays while short and long tiles fall
// in four columns; hits score, misses cost lives, and the game-over panel offers continues.
#include <algorithm>
#include <string>

#include "art/catalog.h"
#include "online/game_ads_controls.h"
#include "online/song_board.h"
#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "progress/audio_controls.h"
#include "progress/keys.h"
#include "progress/loading_controller.h"
#include "progress/warning_panel_controller.h"
#include "results/results_panel.h"
#include "scenes/shared/advert_parts.h"
#include "scenes/shared/game_scene_core.h"
#include "scenes/shared/scenes.h"
#include "scenes/shared/song_board_panel.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_game/song_game_parts.h"
#include "songgame/gameover_controls.h"
#include "songgame/ready_music_game_bg.h"
#include "songgame/ready_music_game_controller.h"
#include "songgame/resume_count_in.h"
#include "songgame/song_manager.h"
#include "songmenu/music_button_table.h"
#include "songmenu/my_song_sounds.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "songmode/song_mode_player.h"
#include "songmode/song_sounds.h"
#include "soundgen/content_sounds.h"
#include "tiles/object_pooler.h"
#include "tiles/score_manager.h"

namespace tf {

namespace {

using namespace song_game;

constexpr int kSongMenu = kSongMenuScene;
constexpr int kLoadingOrder = 100;
constexpr int kCountInOrder = 5;  // over the field, under the display and its pause button

// Background tints of the five score windows: each keeps the picture but shifts its mood.
const std::vector<Color> kWindowTints = {
    Color::hex(0xC9DDFF),  // cool blue
    Color::hex(0xDCCBFF),  // lavender
    Color::hex(0xFFCDE6),  // rose
    Color::hex(0xFFDDB0),  // apricot
    Color::hex(0xC2F5DA),  // mint
};

// Only the chosen song is rendered and loaded; the list keeps the song-list indexing, the
// player's own songs after the built-in ones.
std::vector<ClipPtr> chosenOnly(int song, ClipPtr (*load)(int)) {
    std::vector<ClipPtr> list(
        std::max<std::size_t>(content::songs().size(), std::size_t(std::max(song, 0)) + 1));
    if (song >= 0) list[std::size_t(song)] = load(song);
    return list;
}

// CLASSIC loops the whole song; SONG mode plays it once, without its tune, which the taps sound.
SongManager& buildSong(Scene& scene, int song, songmode::PlayMode mode) {
    GameObject& o = scene.create("Song Manager");
    auto& source = o.add<AudioSource>();
    const bool classic = mode == songmode::PlayMode::Classic;
    source.loop = classic;
    source.setBus(AudioBus::Music);
    source.setVolume(0.75f);  // room for the hit sounds, which swell to 0.23
    auto& manager = o.add<SongManager>();
    manager.audioSource = &source;
    manager.musicList = chosenOnly(song, classic ? songmenu::anySongClip : songmode::backingOfSong);
    return manager;
}

void dressBackground(SpriteRenderer& background) {
    auto& bg = background.gameObject().add<ReadyMusicGameBG>();
    bg.mainBackground = &background;
    for (const auto& button : content::musicButtons())
        bg.backgroundImages.push_back(art::sprite("bg.song." + std::to_string(button.theme)));
}

ScoreManager& buildScoreManager(Scene& scene, const Field& field, const Hud& hud, const Panels& panels,
                                int song) {
    GameObject& o = scene.create("Score Manager");
    auto& sm = o.add<ScoreManager>();
    sm.hitSFX = &o.add<AudioSource>();
    sm.missSFX = &o.add<AudioSource>();
    sm.missSFX->clip = content::missSound();
    sm.missSFX->setVolume(0.6f);
    sm.hitClips = chosenOnly(song, songmenu::anyDefaultHitSound);
    sm.gameoverPanel = panels.gameOver;
    sm.healthText = hud.lives;
    sm.healthAnimator = hud.livesAnimator;
    sm.starSlider = hud.starFill;
    sm.coolImageAnim = hud.cool;
    sm.mainBackground = field.background;
    sm.backs = kWindowTints;
    sm.score = hud.score;
    return sm;
}

void buildPool(Scene& scene, GameObject& spawnParent) {
    GameObject& o = scene.create("Object Pooler");
    auto& pooler = o.add<ObjectPooler>();
    pooler.parentSpawn = &spawnParent;
    pooler.itemsToPool.push_back({6, &diamondPopUpTemplate(scene), true});
    pooler.itemsToPool.push_back({1, &bestScorePopUpTemplate(scene), true});
}

GameoverControls& buildGameoverControls(Scene& scene, const Field& field, const Hud& hud,
                                        const Panels& panels, GameObject& spawnParent,
                                        GameObject& warningPanel) {
    GameObject& o = scene.create("Game Over Controls");
    auto& g = o.add<GameoverControls>();
    g.gameOverPanel = panels.gameOver;
    g.spawnParent = &spawnParent;
    g.warningPanel = &warningPanel;
    g.spawnTileParent = &field.shortSpawner->transform;
    g.otherSpawnTileParents = {&field.longSpawner->transform};
    g.goldResumeButton = panels.continueGold;
    g.healthText = hud.lives;
    g.goldText = hud.gold;
    return g;
}

// The advert continue works on the same field as the gold one.
GameADSControls& buildAdvertContinue(Scene& scene, const Field& field, const Hud& hud, const Panels& panels,
                                     GameObject& spawnParent, GameObject& warningPanel) {
    auto& a = scene.create("Advert Controls").add<GameADSControls>();
    a.adsController = advert_parts::unitIdentifiers();
    a.warningPanel = &warningPanel;
    a.spawnParent = &spawnParent;
    a.gameoverPanel = panels.gameOver;
    a.healthText = hud.lives;
    a.spawnTileParents = {&field.shortSpawner->transform, &field.longSpawner->transform};
    return a;
}

// The song stops while a panel covers the game (or the count-in runs) and goes on when the last
// of them closes.
void pauseSongUnder(const std::vector<GameObject*>& panels, AudioSource& song) {
    for (GameObject* panel : panels) {
        auto& controls = panel->add<AudioControls>();
        controls.mainAudioSource = &song;
        for (GameObject* other : panels)
            if (other != panel) controls.alsoHeldBy.push_back(other);
    }
}

// Back steps of the panels: the tutorial closes with its button, the pause panel with RESUME; the
// game-over panel has only ways on, so Esc leaves it be.
void bindBackSteps(const Panels& panels) {
    widgets::backButton(*panels.tutorial, *panels.tutorialOk);
    widgets::backButton(*panels.pause, *panels.resume);
}

void bindButtons(const Hud& hud, const Panels& panels, ReadyMusicGameController& game,
                 GameoverControls& gameover, GameADSControls& adverts, WarningPanelController& warning) {
    hud.pause->onClick.bind(&game, &ReadyMusicGameController::OnClickPauseButton, true);
    panels.resume->onClick.bind(&game, &ReadyMusicGameController::OnClickPauseButton, false);
    panels.pauseHome->onClick.bind(&game, &ReadyMusicGameController::OnClickHomeButton, kSongMenu);
    panels.tutorialOk->onClick.bind(&game, &ReadyMusicGameController::OnClickControls);

    panels.continueGold->onClick.bind(&gameover, &GameoverControls::OnClickGetGoldResumeGame);
    panels.continueAdvert->onClick.bind(&adverts, &GameADSControls::InterstatialButton);
    // Playing again settles the run's balances, then starts the song game afresh.
    panels.playAgain->onClick.bind(&gameover, &GameoverControls::OnClickAgainGame);
    panels.playAgain->onClick.bind(&game, &ReadyMusicGameController::OnClickHomeButton, kSongGameScene);
    panels.gameOverHome->onClick.bind(&game, &ReadyMusicGameController::OnClickHomeButton, kSongMenu);

    // Over the game-over panel the warning's close button is the panel's own.
    GameObject* warningPanel = warning.warningPanel;
    if (GameObject* box = warningPanel->findChild("Box"))
        if (GameObject* close = box->findChild("Close"))
            if (auto* b = close->get<ui::Button>()) {
                b->onClick.removeAllListeners();
                b->onClick.bind(&gameover, &GameoverControls::OnClickCloseWarningPanel, warningPanel);
            }
}

}  // namespace

void buildSongGameScene(Scene& scene) {
    const int song = SelectMusicController::musicListValue;
    const Look look = chosenLook();
    const songmode::PlayMode mode = songmode::chosenPlayMode(prefs());

    // First, so that the tutorial (shown as the game controller wakes) finds the song playing.
    SongManager& songManager = buildSong(scene, song, mode);
    Field field;
    songmode::SongModePlayer* songMode = nullptr;
    if (mode == songmode::PlayMode::Song) {
        songMode = &buildSongModeField(scene, field, look, song, *songManager.audioSource);
    } else {
        field = buildField(scene, look);
    }
    dressBackground(*field.background);
    GameObject& spawnParent = scene.create("Spawn Parent");

    const Hud hud = buildHud(scene);
    const Panels panels = buildPanels(scene, *hud.score, song);
    WarningPanelController& warning = widgets::warningPanel(scene, panels.canvas);
    LoadingController& loading = widgets::loadingScreen(scene, kLoadingOrder);

    buildPool(scene, spawnParent);
    ScoreManager& scoreManager = buildScoreManager(scene, field, hud, panels, song);
    scoreManager.playsHitSounds = !songMode;
    GameoverControls& gameover =
        buildGameoverControls(scene, field, hud, panels, spawnParent, *warning.warningPanel);
    scoreManager._GameoverControls = &gameover;
    ReadyMusicGameController& game = game_scene::buildControllerAndBank(
        scene, "Ready Music Game Controller", "Gold Controller", hud, panels.pause, loading);
    game.tutorialObject = panels.tutorial;
    game._scoreManager = &scoreManager;
    GameADSControls& adverts =
        buildAdvertContinue(scene, field, hud, panels, spawnParent, *warning.warningPanel);
    ResumeCountIn& countIn =
        game_scene::buildDesktopControls(scene, game, *hud.pause, field.keys, kCountInOrder);
    gameover.countIn = &countIn;
    adverts.countIn = &countIn;
    pauseSongUnder({panels.pause, panels.gameOver, panels.tutorial, &countIn.gameObject()},
                   *songManager.audioSource);
    ui::Button* resultsBoard = nullptr;
    if (songMode) {
        results::ResultsPanel& resultsPanel =
            buildResultsPanel(scene, panels.canvas, loading, song, resultsBoard);
        songMode->onChartEnd = [songMode, &resultsPanel] {
            resultsPanel.Show(songMode->tally(), prefs().getInt(keys::Skor));
        };
    }
    // Over every panel that opens it, for the song and the way it is played now.
    if (widgets::hasSongBoard(song)) {
        SongBoard& board = widgets::songBoardPanel(scene, panels.canvas, song,
                                                   mode == songmode::PlayMode::Song ? "song" : "classic");
        for (ui::Button* open : {panels.gameOverBoard, resultsBoard})
            if (open) open->onClick.bind(&board, &SongBoard::OnClickOpen);
    }
    bindButtons(hud, panels, game, gameover, adverts, warning);
    bindBackSteps(panels);
}

}  // namespace tf
