#pragma once
// The tap-along that finds a player's audio offset: a click track of eight beats plays, and the
// player taps with the clicks from the third on. How late the taps come on the clicks' own clock
// (their median, so one stray tap does not count) is how late the player hears the device, and
// becomes SONG mode's audio offset.
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

namespace tf {
class AudioSource;
class SettingsPanel;
namespace ui {
class Text;
}
}  // namespace tf

namespace tf::songmode {

inline constexpr double kCalibrationBeatSeconds = 0.6;
inline constexpr int kCalibrationCountIn = 2;  // clicks heard before the taps count
inline constexpr int kCalibrationTaps = 6;

class OffsetCalibration : public ComponentOf<OffsetCalibration> {
public:
    GameObject* panel = nullptr;
    AudioSource* clicks = nullptr;
    ui::Text* progress = nullptr;       // "TAP WITH THE CLICKS", "3 OF 6", "OFFSET +40 MS"
    SettingsPanel* settings = nullptr;  // keeps the offset found, with the player's other settings

    void OnClickOpen();
    void OnClickClose();
    void Tap();  // from the pad's pointer and any key
    void update() override;

    // The click track itself: a short click on every beat, after half a beat of silence.
    static ClipPtr clickTrack();
    static constexpr double kFirstClickSeconds = 0.5;

    void remap(const CloneMap& m) override {
        m(panel);
        m(clicks);
        m(progress);
        m(settings);
    }

private:
    void finish();
    std::vector<double> lateness_;
    bool listening_ = false;
};

// The pad the taps land on: a press, not a click, so a tap counts when the finger goes down.
class CalibrationPad : public ComponentOf<CalibrationPad> {
public:
    OffsetCalibration* calibration = nullptr;
    unsigned pointerEvents() const override { return kPointerDown; }
    void onPointerDown(const PointerEvent&) override { calibration->Tap(); }
    void remap(const CloneMap& m) override { m(calibration); }
};

}  // namespace tf::songmode
