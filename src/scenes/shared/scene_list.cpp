/*
 * Registers the builder of each scene under its build index and name, together with the template
 * that makes the sound table. Only functions are handed over here: no scene is built and no clip
 * is fetched until a builder runs.
 */
#include "platform/core/scene_loader.h"
#include "platform/core/services.h"
#include "progress/sound_manager.h"
#include "scenes/shared/scenes.h"
#include "soundgen/content_sounds.h"

namespace tf {

namespace {
// The sound table: one clip for every interface sound the game plays (not `ads`).
void buildGameAssets(GameObject& root) {
    auto& table = root.add<GameAssets>();
    // A sound without a clip gets no entry, so the table can be shorter than this list and a
    // search in it can fail.
    for (Sound s : {Sound::OnClick, Sound::OffClick, Sound::loading, Sound::warning, Sound::Yes, Sound::No,
                    Sound::locked, Sound::startGame})
        if (ClipPtr clip = content::uiSound(soundName(s))) table.soundAudioClipArray.push_back({s, clip});
}
}  // namespace

void registerGameScenes() {
    SceneLoader::registerScene(kMainMenuScene, "MainMenu", buildMainMenuScene);
    SceneLoader::registerScene(kSongMenuScene, "MusicMenu", buildSongMenuScene);
    SceneLoader::registerScene(kMelodyMenuScene, "NoteMenu", buildMelodyMenuScene);
    SceneLoader::registerScene(kScoredMelodyScene, "NoteGame", buildScoredMelodyGameScene);
    SceneLoader::registerScene(kFreeMelodyScene, "NoteGameFree", buildFreeMelodyGameScene);
    SceneLoader::registerScene(kSongGameScene, "ReadyMusic", buildSongGameScene);
    Resources::registerTemplate("GameAssets", buildGameAssets);
}

}  // namespace tf
