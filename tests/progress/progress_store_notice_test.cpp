// When the store can't be written, the game still runs and every scene tells the player that this
// session's progress will not be kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "backends/headless/headless_runner.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/net/ads.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "scenes/shared/scenes.h"

namespace {

namespace fs = std::filesystem;

tf::GameObject* findNamed(tf::Scene& scene, const std::string& name) {
    tf::GameObject* found = nullptr;
    scene.forEach([&](tf::GameObject& o) {
        if (!found && o.name == name) found = &o;
    });
    return found;
}

class StoreNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tf::resetClassWide();
        dir_ = fs::temp_directory_path() / ("tilefall-notice-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // A regular file where the store's folder should be: no one, root included, can write there.
        std::ofstream(dir_ / "not-a-folder") << "x";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(StoreNoticeTest, UnwritableFolderRunsOnMemoryAndEveryScreenSaysSo) {
    for (int scene : {tf::kMainMenuScene, tf::kSongMenuScene, tf::kMelodyMenuScene, tf::kSongGameScene}) {
        tf::Log::Capture log;
        tf::HeadlessOptions options;
        options.text = false;
        options.prefsFile = dir_ / "not-a-folder" / "prefs.sqlite";
        tf::HeadlessRunner r(options);
        EXPECT_FALSE(r.engine().prefs().persistent());
        EXPECT_FALSE(r.engine().prefs().problem().empty());
        r.loadScene(scene);
        r.step(2);
        tf::GameObject* notice = findNamed(r.engine().scene(), "Store Notice");
        ASSERT_NE(notice, nullptr) << "scene " << scene;
        EXPECT_TRUE(notice->activeInHierarchy()) << "scene " << scene;
        // The menus carry the advert banner, drawn above every canvas: the notice must sit on it.
        const bool menu = scene == tf::kSongMenuScene || scene == tf::kMelodyMenuScene;
        r.step(10);
        EXPECT_EQ(r.engine().ads().bannerShown(), menu) << "scene " << scene;
        EXPECT_GE(notice->get<tf::ui::RectTransform>()->rect().y, menu ? tf::ads::kBannerHeight : 0.f)
            << "scene " << scene;
        // The session still keeps what it writes.
        r.engine().prefs().setInt("EnYuksekSkor", 42);
        EXPECT_EQ(r.engine().prefs().getInt("EnYuksekSkor"), 42);
    }
}

TEST_F(StoreNoticeTest, AWritableStoreShowsNoNotice) {
    tf::HeadlessOptions options;
    options.text = false;
    options.prefsFile = dir_ / "ok" / "prefs.sqlite";
    tf::HeadlessRunner r(options);
    r.loadScene(tf::kMainMenuScene);
    r.step(2);
    EXPECT_TRUE(r.engine().prefs().persistent());
    tf::GameObject* notice = findNamed(r.engine().scene(), "Store Notice");
    EXPECT_FALSE(notice && notice->activeInHierarchy());
}

}  // namespace
