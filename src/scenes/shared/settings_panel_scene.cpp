// The settings panel's layout: three volume sliders, the switches and the four column keys.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/audio_controls.h"
#include "progress/settings_panel.h"
#include "scenes/shared/settings_parts.h"
#include "scenes/shared/widgets.h"
#include "songmode/offset_calibration.h"

namespace tf::settings_scene {

namespace {

// Anchors are fractions of the parent, with y growing upwards: rows hung from kTop have negative
// offsets, while the DONE buttons at kBottom have positive ones.
constexpr Vec2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0}, kLeft{0, 0.5f};
constexpr float kBoxWidth = 480;
constexpr float kRowWidth = 430;
// Rows are 60 high, so this step leaves 6 between neighbours.
constexpr float kRowStep = 66;
const Color kSoftText = Color::hex(0xDCEBFF);
const Color kHintText = Color::hex(0x93A4C8);
const Color kSectionText = Color::hex(0xFFE08A);

// The label is as wide as a row and aligned left, which starts the caption flush with the rows
// under it.
void section(Scene& scene, GameObject& box, std::string name, float y, std::string caption) {
    auto& t = widgets::text(scene, &box, std::move(name), kTop, {0, y}, {kRowWidth, 30}, std::move(caption),
                            20, kSectionText, true);
    t.align = ui::Text::Align::Left;
}

// A caption on the left of a row, with a hint under it when there is one.
void caption(Scene& scene, GameObject& row, std::string text, std::string hint, float width) {
    // Centring the label at half its width puts its left edge on the row's. A caption with a hint
    // moves up 11 to make room for it; one without stays in the middle of the row.
    auto& t = widgets::text(scene, &row, "Caption", kLeft, {width / 2, hint.empty() ? 0.f : 11.f},
                            {width, 30}, std::move(text), 23, kSoftText, true);
    t.align = ui::Text::Align::Left;
    if (hint.empty()) return;
    auto& h = widgets::text(scene, &row, "Hint", kLeft, {width / 2, -15}, {width, 24}, std::move(hint), 17,
                            kHintText);
    h.align = ui::Text::Align::Left;
}

GameObject& row(Scene& scene, GameObject& box, std::string name, float y) {
    return ui::rectObject(scene, std::move(name), &box, kTop, {0, y}, {kRowWidth, 60});
}

// The two parts of a volume row that the settings panel keeps: the slider it listens to and the
// label for the percentage.
struct VolumeRow {
    ui::Slider* slider;
    ui::Text* value;
};

VolumeRow volumeRow(Scene& scene, GameObject& box, std::string name, float y, std::string text) {
    // The row's name is made from `name` before the slider takes the string over by move below;
    // the other way round the row could lose its name.
    GameObject& r = row(scene, box, name + " Row", y);
    caption(scene, r, std::move(text), "", 120);
    GameObject& sliderObject = ui::rectObject(scene, std::move(name), &r, kCentre, {12, 0}, {220, 52});
    sliderObject.add<ui::Image>().color = Color{1, 1, 1, 0};  // the touch area around the thin track
    auto& track = widgets::image(scene, &sliderObject, "Track", kCentre, {}, {220, 18}, "ui.slider.track");
    auto& fill = widgets::image(scene, &track.gameObject(), "Fill", kCentre, {}, {0, 0}, "ui.slider.fill");
    auto& handle = widgets::image(scene, &sliderObject, "Handle", kCentre, {}, {42, 42}, "ui.slider.handle");
    auto& slider = sliderObject.add<ui::Slider>();
    // Whole steps from 0 to 100 let the slider's value be read directly as a percentage.
    slider.minValue = 0;
    slider.maxValue = 100;
    slider.wholeNumbers = true;
    // The slider is given the rectangles of its fill and handle. The fill sits inside the track
    // and starts with no size, while the handle hangs on the larger touch area.
    slider.fillRect = fill.gameObject().get<ui::RectTransform>();
    slider.handleRect = handle.gameObject().get<ui::RectTransform>();
    auto& value =
        widgets::text(scene, &r, "Value", {1, 0.5f}, {-34, 0}, {68, 34}, "100%", 22, Color::white(), true);
    value.align = ui::Text::Align::Right;
    return {&slider, &value};
}

// The whole row takes the tap; the switch picture on its right shows the state.
ui::Toggle& switchRow(Scene& scene, GameObject& box, std::string name, float y, std::string text,
                      std::string hint) {
    GameObject& r = row(scene, box, name, y);
    r.add<ui::Image>().color = Color{1, 1, 1, 0};
    caption(scene, r, std::move(text), std::move(hint), 300);
    // The "On" picture lies over the "Off" one at the same size, and the toggle holds it as its
    // graphic, so showing or hiding that one picture changes the switch. Neither takes touches,
    // which leaves them to the row's transparent image.
    auto& off = widgets::image(scene, &r, "Off", {1, 0.5f}, {-48, 0}, {96, 48}, "ui.toggle.off");
    off.raycastTarget = false;
    auto& on = widgets::image(scene, &off.gameObject(), "On", kCentre, {}, {96, 48}, "ui.toggle.on");
    on.raycastTarget = false;
    auto& toggle = r.add<ui::Toggle>();
    toggle.graphic = &on;
    return toggle;
}

void columnKeys(Scene& scene, GameObject& box, SettingsPanel& c, float y) {
    for (int i = 0; i < Settings::kColumns; ++i) {
        // The four keys are centred on the box at x = -159, -53, 53 and 159. The rims are 100
        // wide, so 6 is left between them, and the outermost edges at 209 stay within half a row,
        // 215.
        const float x = -159 + 106 * float(i);
        const std::string n = std::to_string(i + 1);
        // A gold rim round the key that waits for the player's key.
        auto& rim = widgets::image(scene, &box, "Column Key " + n + " Waiting", kTop, {x, y}, {100, 92},
                                   "ui.button.gold");
        // The rim is made before its key, has the same centre and is larger by 6 on every side, so
        // just its border shows round the key. It starts hidden and takes no touches, leaving
        // those to the key.
        rim.raycastTarget = false;
        rim.gameObject().setActive(false);
        c.keyWaiting[std::size_t(i)] = &rim.gameObject();
        auto& key =
            widgets::button(scene, &box, "Column Key " + n, kTop, {x, y}, {88, 80}, "D", "ui.button.grey");
        // The column's index, from 0, goes along with the click, so one handler serves all the
        // keys. The names and captions count from 1. The "D" is the same starting text on every
        // key, and the panel keeps the label to change it.
        key.onClick.bind(&c, &SettingsPanel::OnClickBindColumn, i);
        c.keyLabels[std::size_t(i)] = widgets::buttonLabel(key);
        widgets::text(scene, &box, "Column Caption " + n, kTop, {x, y - 56}, {96, 24}, "COLUMN " + n, 15,
                      kHintText, true);
    }
}

// SONG mode's audio offset: 10 ms down or up, or found by tapping along with clicks (TAP opens
// the tap-along over the settings).
ui::Button& audioOffsetRow(Scene& scene, GameObject& box, SettingsPanel& c, float y) {
    // The parts are placed from the row's right edge by their centres: minus covers -212 to -168,
    // the value -168 to -92, plus -92 to -48 and TAP -44 to 0. A wider value would run into its
    // buttons.
    GameObject& r = row(scene, box, "Audio Offset Row", y);
    caption(scene, r, "AUDIO OFFSET", "How late you hear it", 220);
    auto& less = widgets::button(scene, &r, "Audio Offset Less", {1, 0.5f}, {-190, 0}, {44, 44}, "-",
                                 "ui.button.grey");
    less.onClick.bind(&c, &SettingsPanel::OnAudioOffsetStep, -10);
    auto& value = widgets::text(scene, &r, "Audio Offset Value", {1, 0.5f}, {-130, 0}, {76, 30}, "0 MS", 19,
                                Color::white(), true);
    c.audioOffsetValue = &value;
    auto& more =
        widgets::button(scene, &r, "Audio Offset More", {1, 0.5f}, {-70, 0}, {44, 44}, "+", "ui.button.grey");
    more.onClick.bind(&c, &SettingsPanel::OnAudioOffsetStep, 10);
    // TAP is returned without an action, because the panel it opens does not exist yet;
    // calibrationPanel() binds it.
    return widgets::button(scene, &r, "Audio Offset Tap", {1, 0.5f}, {-22, 0}, {44, 44}, "TAP",
                           "ui.button.cyan");
}

// The tap-along, over the settings: a pad to tap with the clicks, what it has heard so far, DONE.
void calibrationPanel(Scene& scene, GameObject* canvas, SettingsPanel& c, ui::Button& open) {
    GameObject& panel = widgets::modalPanel(scene, canvas, "Audio Offset Panel", {440, 500}, "AUDIO OFFSET");
    GameObject& box = widgets::panelBox(panel);
    // The calibration, its click source and the panel share one object. It also gets the settings
    // panel, the pad and the progress label by pointer, so it has to be created before the pad and
    // the buttons that refer to it.
    auto& calibration = panel.add<songmode::OffsetCalibration>();
    calibration.panel = &panel;
    calibration.settings = &c;
    calibration.clicks = &panel.add<AudioSource>();
    widgets::text(scene, &box, "Audio Offset Help", kTop, {0, -96}, {400, 28}, "Tap the pad on every click",
                  21, kSoftText);
    calibration.progress = &widgets::text(scene, &box, "Audio Offset Progress", kTop, {0, -136}, {400, 32},
                                          "TAP WITH THE CLICKS", 24, kSectionText, true);
    auto& pad =
        widgets::image(scene, &box, "Audio Offset Pad", kCentre, {0, -10}, {300, 150}, "ui.button.cyan");
    // The word on the pad takes no touches, so that a tap in the middle still reaches the pad.
    widgets::text(scene, &pad.gameObject(), "Text", kCentre, {}, {260, 60}, "TAP", 40, Color::white(), true)
        .raycastTarget = false;
    pad.gameObject().add<songmode::CalibrationPad>().calibration = &calibration;
    auto& done = widgets::button(scene, &box, "Audio Offset Done", kBottom, {0, 56}, {240, 76}, "DONE",
                                 "ui.button.grey", "check");
    done.onClick.bind(&calibration, &songmode::OffsetCalibration::OnClickClose);
    widgets::backButton(panel, done);
    // Completes the path from the settings row: TAP opens this panel through the calibration, and
    // DONE closes it the same way.
    open.onClick.bind(&calibration, &songmode::OffsetCalibration::OnClickOpen);
}

}  // namespace

// Builds the panel from the top down and wires every control to one SettingsPanel. The controls'
// pointers are stored in it and their events bound to its handlers, so it must outlive them;
// living on the panel object ties it to the same scene.
SettingsPanel& buildSettingsPanel(Scene& scene, GameObject* canvas) {
    // A desktop has no vibrator: its row is left out rather than left empty.
    const bool vibration = Device::canVibrate();
    // The height has to grow with the rows: 858 without vibration, 924 with it. At 858 the message
    // ends at -751 and the DONE button starts at -758, so another row needs another kRowStep here.
    const float height = 792 + kRowStep + (vibration ? kRowStep : 0);
    GameObject& panel = widgets::modalPanel(scene, canvas, "Settings Panel", {kBoxWidth, height}, "SETTINGS");
    GameObject& box = widgets::panelBox(panel);
    auto& c = panel.add<SettingsPanel>();
    c.panel = &panel;

    // `y` is a running position below the top of the box: every part is placed at its current
    // value and then it moves down. Changing one step shifts everything after it, except the DONE
    // button, which hangs from the bottom.
    float y = -100;
    section(scene, box, "Volume Caption", y, "SOUND");
    y -= 48;
    VolumeRow master = volumeRow(scene, box, "Master Volume", y, "MASTER");
    y -= kRowStep;
    VolumeRow music = volumeRow(scene, box, "Music Volume", y, "MUSIC");
    y -= kRowStep;
    VolumeRow effects = volumeRow(scene, box, "Effects Volume", y, "EFFECTS");
    c.masterSlider = master.slider, c.masterValue = master.value;
    c.musicSlider = music.slider, c.musicValue = music.value;
    c.effectsSlider = effects.slider, c.effectsValue = effects.value;
    master.slider->onValueChanged.bindValue(&c, &SettingsPanel::OnMasterVolume);
    music.slider->onValueChanged.bindValue(&c, &SettingsPanel::OnMusicVolume);
    effects.slider->onValueChanged.bindValue(&c, &SettingsPanel::OnEffectsVolume);

    y -= 62;
    section(scene, box, "Play Caption", y, "PLAY");
    y -= 50;
    c.fullscreenToggle = &switchRow(scene, box, "Fullscreen Switch", y, "FULLSCREEN", "F11 or Alt+Enter");
    c.fullscreenToggle->onValueChanged.bindValue(&c, &SettingsPanel::OnFullscreen);
    y -= kRowStep;
    c.countInToggle =
        &switchRow(scene, box, "Count-In Switch", y, "RESUME COUNT-IN", "3, 2, 1 before play goes on");
    c.countInToggle->onValueChanged.bindValue(&c, &SettingsPanel::OnCountIn);
    y -= kRowStep;
    ui::Button& tapAlong = audioOffsetRow(scene, box, c, y);
    // On a device that cannot vibrate, the toggle, row and controls pointers are not set here, so
    // the panel's code has to cope without them. With the row present, everything below it moves
    // down by the same 66 that was added to the height.
    if (vibration) {
        y -= kRowStep;
        c.vibrationToggle = &switchRow(scene, box, "Vibration Switch", y, "VIBRATION", "Every hit buzzes");
        c.vibrationToggle->onValueChanged.bindValue(&c, &SettingsPanel::OnVibration);
        c.vibrationRow = &c.vibrationToggle->gameObject();
        c.vibrationControls = &c.vibrationRow->add<AudioControls>();
    }

    y -= 62;
    section(scene, box, "Keys Caption", y, "COLUMN KEYS");
    y -= 62;
    columnKeys(scene, box, c, y);
    // The column captions reach 68 below the keys' centre and the message is 30 high, so 88 leaves
    // a gap of 5 between them.
    y -= 88;
    auto& message =
        widgets::text(scene, &box, "Settings Message", kTop, {0, y}, {kRowWidth, 30}, "", 19, kSoftText);
    c.message = &message;

    auto& done = widgets::button(scene, &box, "Settings Done", kBottom, {0, 60}, {260, 80}, "DONE",
                                 "ui.button.cyan", "check");
    done.onClick.bind(&c, &SettingsPanel::OnClickClose);
    // Esc is DONE, also while a column waits for its key.
    widgets::backButton(panel, done);
    // Comes last because it needs both the finished SettingsPanel and the TAP button from the
    // offset row. It is hung on the canvas, not in the settings box, so it is a panel of its own.
    calibrationPanel(scene, canvas, c, tapAlong);
    return c;
}

}  // namespace tf::settings_scene
