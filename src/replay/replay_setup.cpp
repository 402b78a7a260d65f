/*
 * Moves a replay's recorded start into live state in two halves: fillStore writes what the run
 * read from preferences, applyStart sets the static choices, the clock and the random generators.
 * unplayableReason is the check to make beforehand, since applyStart turns an unknown hit sound
 * into a null clip without complaint. setChoices writes the statics both for applyStart and for
 * ChoicesAside, which takes a copy when built and writes it back when destroyed.
 */
#include "replay/replay_setup.h"

#include "content/tables.h"
#include "melody/move_control.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/on_click_create_note.h"
#include "platform/core/engine.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"
#include "progress/settings.h"
#include "replay/content_identity.h"
#include "replay/current_choices.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "soundgen/soundgen.h"
#include "tiles/score_manager.h"

namespace tf::replay {

namespace {

const content::HitSoundEntry* hitSoundNamed(const std::string& name) {
    for (const auto& e : content::allHitSounds())
        if (e.file.stem() == name) return &e;
    return nullptr;
}

void setChoices(const Choices& c, const std::vector<ClipPtr>& hitClips) {
    SelectMusicController::musicListValue = c.song;
    SelectMusicController::rpm = c.rpm;
    MusicMenuController::selectedMusicValue = c.musicButton;
    ScoreManager::hitClipsList = hitClips;
    ScoreManager::isActiveVibrate = c.vibrate;
    NotaOlusturmaliMenuController::selectedValue = c.instrument;
    // Replays of other scenes carry an empty melody (the recorder clears it), so writing it for
    // them would wipe the one already there.
    if (c.scene == 3) NotesMenuSpawnControls::createUserNota = c.melody;
    ReadyMusicGameController::butonPuanBonus = c.pointsBonus;
    ReadyMusicGameController::butonDiaPuanBonus = c.diamondBonus;
    ReadyMusicGameController::musicSpeedBonus = c.speedBonus;
    ReadyMusicGameController::isTimeActive = c.timeActive;
    ReadyMusicGameController::isReadyGame = c.readyGame;
    OnClickCreateNote::isLoseGameScene = c.loseGameScene;
    MoveControl::speed = c.fallSpeed;
    ScoreManager::comboScore = c.lives;
}

}  // namespace

std::string unplayableReason(const Replay& r) {
    const auto here = contentIdentity(r.choices.scene, r.choices.song);
    if (!here || *here != r.content)
        return "the replay was recorded with other content (another build's songs or tables), so it cannot "
               "be "
               "played here";
    // An empty name is allowed: applyStart gives that slot a null clip.
    for (const auto& name : r.choices.hitSounds)
        if (!name.empty() && !hitSoundNamed(name))
            return "the replay names a hit sound this build does not have (" + name + ")";
    if (r.choices.scene == 3 && r.choices.melody.empty()) return "the replay's melody is empty";
    // Both ends are allowed: 48 passes, 49 is refused.
    for (std::int32_t n : r.choices.melody)
        if (n < -48 || n > 48) return "the replay's melody holds a note out of range";
    for (const auto& k : r.start.columnKeys)
        if (k.empty()) return "the replay's column keys are damaged";
    return {};
}

void fillStore(Prefs& prefs, const Replay& r) {
    auto batch = prefs.batch();
    prefs.setInt(keys::EnYuksekSkor, r.start.gold);
    prefs.setInt(keys::diaSkor, r.start.diamonds);
    prefs.setInt(keys::BestSkor, r.start.best);
    // The recorder asks only whether this key exists, so a stored 0 would count as seen.
    if (r.start.tutorialSeen) prefs.setInt(keys::ReadyTutorials, 1);
    // Loaded before it is saved so that settings the replay does not carry keep the store's
    // values.
    Settings s = Settings::load(prefs);
    s.countIn = r.start.countIn;
    s.audioOffsetMs = r.start.audioOffsetMs;
    for (std::size_t i = 0; i < s.columnKeys.size(); ++i) s.columnKeys[i] = r.start.columnKeys[i];
    s.save(prefs);
    songmode::choosePlayMode(
        prefs, r.choices.mode == Mode::Song ? songmode::PlayMode::Song : songmode::PlayMode::Classic);
}

void applyStart(Engine& engine, const Replay& r) {
    std::vector<ClipPtr> clips;
    for (const auto& name : r.choices.hitSounds) {
        const auto* e = name.empty() ? nullptr : hitSoundNamed(name);
        // A null is pushed too, so each clip keeps the index of its name.
        clips.push_back(e ? soundgen::renderScoreFile(e->file) : nullptr);
    }
    setChoices(r.choices, clips);
    engine.setClock(r.start.clock);
    // A draw made between here and the building of the scene would shift the numbers the run gets.
    engine.random().restore(r.start.random);
    engine.effectsRandom().restore(r.start.effectsRandom);
}

// Choices holds hit sounds by name only, so the rendered clips are kept beside it and need no
// second rendering.
ChoicesAside::ChoicesAside() : saved_(currentChoices()), hitClips_(ScoreManager::hitClipsList) {
    saved_.scene = 3;  // the melody is put back too
}

ChoicesAside::~ChoicesAside() { setChoices(saved_, hitClips_); }

}  // namespace tf::replay
