/*
 * Drives the settings panel from a working copy of the settings, loaded each time the panel is
 * enabled. Changes made through the volume, fullscreen, count-in, offset and key handlers go into
 * that copy and are saved at once. Rebinding a column takes two steps: a tap marks the column as
 * waiting, then update feeds key presses to it until one is accepted or the wait is cancelled.
 */
#include "progress/settings_panel.h"

#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/audio_controls.h"
#include "progress/sound_manager.h"
#include "tiles/score_manager.h"

namespace tf {

namespace {

constexpr const char* kIdleMessage = "Tap a column, then press its key";
// Sliders report every step of a drag; the effects volume is let heard a few times a second.
constexpr long long kPreviewEveryFrames = 8;

// Columns count from 0 in the code and from 1 on screen: column 0 reads "column 1".
std::string columnName(int column) { return "column " + std::to_string(column + 1); }

// Why a key can't be a column's; empty if it can.
std::string refusal(const std::string& name, const Settings& s, int column) {
    if (SettingsPanel::reservedKey(name)) return name + " is kept for the game: pick another key";
    // Names are stored one after another with spaces between them.
    if (name.empty() || name.find(' ') != std::string::npos) return name + " can't be a column key";
    // The column itself is left out, so pressing the key it already has is accepted.
    for (int c = 0; c < Settings::kColumns; ++c)
        if (c != column && s.columnKeys[std::size_t(c)] == name) return name + " is already " + columnName(c);
    return {};
}

}  // namespace

bool SettingsPanel::reservedKey(const std::string& name) {
    // Back, fullscreen (F11 and Alt+Enter).
    return name == "Escape" || name == "F11" || name == "Return" || name == "Left Alt" || name == "Right Alt";
}

void SettingsPanel::OnClickOpen() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    panel->setActive(true);
}

void SettingsPanel::OnClickClose() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    panel->setActive(false);
}

// Loading afresh drops whatever the copy held from an earlier showing.
void SettingsPanel::onEnable() {
    settings_ = Settings::load(prefs());
    show();
}

// Hiding the panel ends a pending rebind, so it does not open again still waiting for a key.
void SettingsPanel::onDisable() { stopWaiting(); }

// The controls show the stored values; setting them is not the player's doing.
void SettingsPanel::show() {
    // While this is up, the volume, fullscreen, count-in and vibration handlers return at once, so
    // filling in the controls neither plays clicks nor saves. It must come down again at the end,
    // or those controls would stay dead.
    showing_ = true;
    const std::pair<ui::Slider*, int> sliders[] = {{masterSlider, settings_.masterVolume},
                                                   {musicSlider, settings_.musicVolume},
                                                   {effectsSlider, settings_.effectsVolume}};
    for (auto [slider, percent] : sliders)
        if (slider) slider->setValue(float(percent));
    if (masterValue) masterValue->text = std::to_string(settings_.masterVolume) + "%";
    if (musicValue) musicValue->text = std::to_string(settings_.musicVolume) + "%";
    if (effectsValue) effectsValue->text = std::to_string(settings_.effectsVolume) + "%";
    // Shows the state the engine is asked for and not the stored one, since keys can switch it as
    // well.
    if (fullscreenToggle) fullscreenToggle->setIsOnWithoutNotify(Engine::current().fullscreenWanted());
    if (countInToggle) countInToggle->setIsOnWithoutNotify(settings_.countIn);
    if (audioOffsetValue) audioOffsetValue->text = audioOffsetText(settings_.audioOffsetMs);
    if (vibrationRow) vibrationRow->setActive(Device::canVibrate());
    if (vibrationToggle) vibrationToggle->setIsOnWithoutNotify(ScoreManager::isActiveVibrate);
    for (int c = 0; c < Settings::kColumns; ++c)
        if (keyLabels[std::size_t(c)]) keyLabels[std::size_t(c)]->text = settings_.columnKeys[std::size_t(c)];
    stopWaiting();
    if (message) message->text = kIdleMessage;
    showing_ = false;
}

void SettingsPanel::store() { settings_.save(prefs()); }

// Only positive values need a sign added: 20 reads "+20 MS", 0 reads "0 MS" and -20 reads "-20
// MS".
std::string SettingsPanel::audioOffsetText(int ms) {
    return (ms > 0 ? "+" : "") + std::to_string(ms) + " MS";
}

void SettingsPanel::OnAudioOffsetStep(int ms) { SetAudioOffset(settings_.audioOffsetMs + ms); }

// Steps end up here too, so the clamp covers both ways in: at 295 a step of 10 stops at 300.
void SettingsPanel::SetAudioOffset(int ms) {
    settings_.audioOffsetMs = std::clamp(ms, -Settings::kMaxAudioOffsetMs, Settings::kMaxAudioOffsetMs);
    store();
    if (audioOffsetValue) audioOffsetValue->text = audioOffsetText(settings_.audioOffsetMs);
}

// The reference points at a field of the working copy, so assigning it is what lets the mixer and
// the store see the new level.
void SettingsPanel::volumeChanged(int& stored, float percent, ui::Text* label, bool effects) {
    if (showing_) return;
    const int p = int(std::lround(percent));
    // Drag steps that round to the same percent end here, without another save: 49.6 and 50.3 are
    // both 50.
    if (p == stored) return;
    stored = p;
    if (label) label->text = std::to_string(p) + "%";
    settings_.applyVolumes(Engine::current().mixer());
    store();
    // The player hears the new level of the effects at once, a click at a time.
    const long long frame = Time::frameCount();
    // After a click at frame 100 the next can come at frame 108. It follows the mixer update, so
    // it sounds at the new level.
    if (effects && frame - lastEffectPreview_ >= kPreviewEveryFrames) {
        lastEffectPreview_ = frame;
        SoundManager::PlaySound(Sound::OnClick, 0.25f);
    }
}

// The master volume bears on the effects too, so it gives the preview click; the music volume does
// not.
void SettingsPanel::OnMasterVolume(float percent) {
    volumeChanged(settings_.masterVolume, percent, masterValue, true);
}
void SettingsPanel::OnMusicVolume(float percent) {
    volumeChanged(settings_.musicVolume, percent, musicValue, false);
}
void SettingsPanel::OnEffectsVolume(float percent) {
    volumeChanged(settings_.effectsVolume, percent, effectsValue, true);
}

void SettingsPanel::OnFullscreen(bool on) {
    if (showing_) return;
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    settings_.fullscreen = on;
    Engine::current().requestFullscreen(on);
    store();
}

void SettingsPanel::OnCountIn(bool on) {
    if (showing_) return;
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    settings_.countIn = on;
    store();
}

void SettingsPanel::OnVibration(bool on) {
    if (showing_) return;
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    // The call flips the switch and takes no value, so it is made only when the two differ;
    // otherwise it would turn vibration the wrong way.
    if (vibrationControls && on != ScoreManager::isActiveVibrate) vibrationControls->OnClickVibrateControls();
}

void SettingsPanel::OnClickBindColumn(int column) {
    if (column < 0 || column >= Settings::kColumns) return;
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    // A second tap on the waiting column cancels. A tap on another column moves the wait there,
    // clearing the old mark first.
    if (waiting_ == column) {
        stopWaiting();
        if (message) message->text = kIdleMessage;
        return;
    }
    stopWaiting();
    waiting_ = column;
    if (GameObject* mark = keyWaiting[std::size_t(column)]) mark->setActive(true);
    if (message) message->text = "Press a key for " + columnName(column);
}

// Clears every mark, whichever column was waiting; -1 means that none is.
void SettingsPanel::stopWaiting() {
    for (GameObject* mark : keyWaiting)
        if (mark) mark->setActive(false);
    waiting_ = -1;
}

// Needs a waiting column, as its number indexes the arrays below. A refused key changes nothing
// but the message; an accepted one is saved before the wait ends.
void SettingsPanel::takeKey(const std::string& name) {
    const int column = waiting_;
    if (const std::string why = refusal(name, settings_, column); !why.empty()) {
        // Still waiting: the player tries another key.
        SoundManager::PlaySound(Sound::No, 0.25f);
        if (message) message->text = why;
        return;
    }
    SoundManager::PlaySound(Sound::Yes, 0.25f);
    settings_.columnKeys[std::size_t(column)] = name;
    if (ui::Text* label = keyLabels[std::size_t(column)]) label->text = name;
    store();
    stopWaiting();
    if (message) message->text = "Column " + std::to_string(column + 1) + " is now " + name;
}

void SettingsPanel::update() {
    // F11 and Alt+Enter switch fullscreen while the panel is open too.
    const bool fullscreen = Engine::current().fullscreenWanted();
    // The copy follows the switch, so that the next save of any setting does not write back an
    // outdated fullscreen value.
    if (fullscreenToggle && fullscreenToggle->isOn() != fullscreen) {
        fullscreenToggle->setIsOnWithoutNotify(fullscreen);
        settings_.fullscreen = fullscreen;
    }
    if (waiting_ < 0) return;
    for (const KeyEvent& e : Engine::current().keyInput().keyEvents) {
        // Releases and auto-repeats are skipped, so a key held down is tried once.
        if (!e.down || e.repeat) continue;
        takeKey(e.name);
        // An accepted key ends the wait, and a second key in the same frame must not reach takeKey
        // with column -1.
        if (waiting_ < 0) break;
    }
}

void SettingsPanel::remap(const CloneMap& m) {
    m(panel);
    m(masterSlider);
    m(musicSlider);
    m(effectsSlider);
    m(masterValue);
    m(musicValue);
    m(effectsValue);
    m(fullscreenToggle);
    m(countInToggle);
    m(vibrationToggle);
    m(vibrationRow);
    m(vibrationControls);
    for (auto*& label : keyLabels) m(label);
    for (auto*& mark : keyWaiting) m(mark);
    m(message);
}

}  // namespace tf
