#pragma once
// The settings panel: the three volumes, fullscreen, the resume count-in, SONG mode's audio offset,
// the keys of the four columns and, where the device has a vibrator, the vibration switch. Every change is
// stored at once and takes effect at once; the panel can be opened over a menu or over a pause panel.
#include <array>
#include <string>

#include "platform/core/object.h"
#include "progress/settings.h"

namespace tf {

class AudioControls;
namespace ui {
class Slider;
class Text;
class Toggle;
}  // namespace ui

class SettingsPanel : public ComponentOf<SettingsPanel> {
public:
    GameObject* panel = nullptr;
    ui::Slider* masterSlider = nullptr;
    ui::Slider* musicSlider = nullptr;
    ui::Slider* effectsSlider = nullptr;
    ui::Text* masterValue = nullptr;
    ui::Text* musicValue = nullptr;
    ui::Text* effectsValue = nullptr;
    ui::Toggle* fullscreenToggle = nullptr;
    ui::Toggle* countInToggle = nullptr;
    ui::Toggle* vibrationToggle = nullptr;
    GameObject* vibrationRow = nullptr;          // shown only where the device can vibrate
    AudioControls* vibrationControls = nullptr;  // holds the switch (not stored)
    std::array<ui::Text*, Settings::kColumns> keyLabels{};
    std::array<GameObject*, Settings::kColumns> keyWaiting{};  // the highlight of the column being bound
    ui::Text* message = nullptr;
    ui::Text* audioOffsetValue = nullptr;

    void OnClickOpen();
    void OnClickClose();
    void OnMasterVolume(float percent);
    void OnMusicVolume(float percent);
    void OnEffectsVolume(float percent);
    void OnFullscreen(bool on);
    void OnCountIn(bool on);
    void OnVibration(bool on);
    // The audio offset in 10 ms steps, and as the tap-along found it.
    void OnAudioOffsetStep(int ms);
    void SetAudioOffset(int ms);
    static std::string audioOffsetText(int ms);  // "+40 MS"
    // Waits for the next key for that column; a second press on the same button stops waiting.
    void OnClickBindColumn(int column);

    // Keys that stay the game's own and can never be a column's.
    static bool reservedKey(const std::string& name);
    int waitingColumn() const { return waiting_; }

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void remap(const CloneMap& m) override;

private:
    void show();
    void volumeChanged(int& stored, float percent, ui::Text* label, bool effects);
    void takeKey(const std::string& name);
    void stopWaiting();
    void store();

    Settings settings_;
    int waiting_ = -1;
    bool showing_ = false;  // the panel is being filled in: its controls' events are not the player's
    long long lastEffectPreview_ = -1000;
};

}  // namespace tf
