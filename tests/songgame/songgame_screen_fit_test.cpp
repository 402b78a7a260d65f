// Screen fitting (SetSize, SetBackgroundSize, SetSpriteMask) and the panel audio control.
#include <gtest/gtest.h>

#include <memory>

#include "backends/headless/headless_runner.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/ui/sprite.h"
#include "progress/audio_controls.h"
#include "progress/set_size.h"
#include "tiles/score_manager.h"

namespace tf::test {
namespace {

// Expected scales for one screen: setSize for a reference half-width of 2.8125, background for one
// of 4.5.
struct FitCase {
    int width, height;
    float setSize, background;
};

class ScreenFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitTest, ObjectsSpanTheSameShareOfTheScreenWidth) {
    const FitCase c = GetParam();
    // The scale is 5 * width / height divided by the last argument. At 1080 x 1920 that is 2.8125
    // / 2.8125 = 1, and 2.8125 / 4.5 = 0.625 for the background. At 1080 x 2340 the half-width
    // drops to about 2.3077, giving 0.8205 and 0.5128, rounded to within the tolerance.
    EXPECT_NEAR(screenWidthScale(5, c.width, c.height, 2.8125f), c.setSize, 1e-4f);
    EXPECT_NEAR(screenWidthScale(5, c.width, c.height, 4.5f), c.background, 1e-4f);
}

// The last screen has half the pixels of the first but the same shape, so only the ratio may
// count.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest,
                         ::testing::Values(FitCase{1080, 1920, 1, 0.625f},
                                           FitCase{1080, 2340, 0.8205f, 0.5128f},
                                           FitCase{540, 960, 1, 0.625f}));

// A small scene of its own for the components that act when they wake: built first, then
// loaded, as a scene file would be.
class FitComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetClassWide();
        HeadlessOptions options;
        options.mixAudio = false;
        runner = std::make_unique<HeadlessRunner>(options);
        building = std::make_unique<Scene>(99, "Fit");
    }
    // Hands the scene to the engine and leaves building null, so call it once per test. References
    // to its objects stay good, since only the pointer moves.
    void load() { runner->engine().replaceScene(std::move(building)); }
    std::unique_ptr<HeadlessRunner> runner;
    std::unique_ptr<Scene> building;
};

TEST_F(FitComponentsTest, SetSizeAndSetBackgroundSizeScaleTheirObjectWhenCreated) {
    Scene& scene = *building;
    GameObject& wide = scene.create("Wide");
    wide.transform.localScale = {3, 2};
    wide.add<SetSize>();
    // Set before load(), because the background component reads the choice as it wakes. Index 1
    // picks b, and two separate sprites let the pointer comparison tell them apart.
    NotaOlusturmaliMenuController::selectedValue = 1;
    GameObject& bg = scene.create("Background");
    auto& renderer = bg.add<SpriteRenderer>();
    auto& fit = bg.add<SetBackgroundSize>();
    fit.mainBG = &renderer;
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
    fit.backgroundSprite = {a, b};
    load();
    // The starting scale of 3 by 2 is replaced, not multiplied.
    EXPECT_EQ(wide.transform.localScale, (Vec2{1, 1}));
    EXPECT_FLOAT_EQ(bg.transform.localScale.x, 0.625f);
    EXPECT_FLOAT_EQ(bg.transform.localScale.y, 0.6293f);
    EXPECT_EQ(renderer.sprite, b) << "the chosen instrument's background";
}

TEST_F(FitComponentsTest, SetSpriteMaskCoversTheSpriteOnItsFirstFrame) {
    Scene& scene = *building;
    GameObject& main = scene.create("Main");
    main.transform.localScale = {1, 0.5f};
    GameObject& parent = scene.create("Parent", &main);
    parent.transform.localScale = {0.8f, 1};
    auto& sprite = parent.add<SpriteRenderer>();
    sprite.setSize({1, 2.5f});
    GameObject& mask = scene.create("Mask", &parent);
    auto& m = mask.add<SetSpriteMask>();
    m.mainParentTransform = &main.transform;
    m.parentTransform = &parent.transform;
    m.parentSprite = &sprite;
    // Loading wakes the mask component but runs no frame, so the scale is still untouched until
    // the step below.
    load();
    EXPECT_EQ(mask.transform.localScale, (Vec2{1, 1})) << "not before its first frame";
    runner->step();
    EXPECT_FLOAT_EQ(mask.transform.localScale.x, 0.8f);
    EXPECT_FLOAT_EQ(mask.transform.localScale.y, 3.f);
}

TEST_F(FitComponentsTest, APanelWithAudioControlsHoldsItsSourceWhileShown) {
    Scene& scene = *building;
    GameObject& player = scene.create("Player");
    auto& source = player.add<AudioSource>();
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(48000 * 2, 0.1f);
    source.clip = clip;
    GameObject& panel = scene.create("Panel");
    // Hidden before loading, so the first showing is the setActive(true) below. No frame is
    // stepped in this test, so each change to the source has to happen inside setActive itself.
    panel.setActive(false);
    auto& controls = panel.add<AudioControls>();
    controls.mainAudioSource = &source;
    load();

    source.play();
    panel.setActive(true);
    EXPECT_FALSE(source.isPlaying());
    panel.setActive(false);
    EXPECT_TRUE(source.isPlaying());

    // Stopped beforehand, so showing the panel has nothing to hold. Hiding it plays the source all
    // the same, without remembering the earlier state.
    source.stop();
    panel.setActive(true);
    panel.setActive(false);
    EXPECT_TRUE(source.isPlaying()) << "hiding the panel starts a source that was not playing";

    panel.setActive(true);
    // The source's object goes inactive while the panel holds it, so hiding the panel must not
    // bring the sound back.
    player.setActive(false);  // as when the scene is left
    panel.setActive(false);
    EXPECT_FALSE(source.isPlaying()) << "a switched-off source stays silent";

    // The flag is static and outlives the scene. Two clicks flip it to false and back to true,
    // leaving it as it was found.
    EXPECT_TRUE(ScoreManager::isActiveVibrate);
    controls.OnClickVibrateControls();
    EXPECT_FALSE(ScoreManager::isActiveVibrate);
    controls.OnClickVibrateControls();
    EXPECT_TRUE(ScoreManager::isActiveVibrate);
}

}  // namespace
}  // namespace tf::test
