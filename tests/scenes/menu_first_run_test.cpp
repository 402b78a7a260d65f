// First-run values of the unlock families. The main menu raises them only while a visit key is
// still 0, and entering either menu writes both visit keys: a first launch that ends between the
// two menus used to leave the other menu's family unwritten for good, with nothing in it owned or
// buyable. Each menu now writes its family whenever the family has no entry at all.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "progress/first_run_values.h"
#include "progress/keys.h"
#include "progress/scene_controller.h"
#include "scenes/shared/scenes.h"
#include "songmenu/music_button_table.h"
#include "soundgen/content_sounds.h"
#include "support/menu_test_support.h"

extern char** environ;

namespace tf::test {
namespace {

constexpr const char* kChildVariable = "TILEFALL_MENU_FIRST_LAUNCH_CHILD";

int songCount() { return int(content::songs().size()); }
int buttonCount() { return int(content::musicButtons().size()); }

// Runs only in the child that the killing test starts: a first launch that closes the tutorial,
// enters one menu and then dies by SIGKILL, so nothing a clean exit would do (destructors, the
// store closing its file) gets to run.
TEST(MenuFirstLaunchChild, DISABLED_EnterOneMenuThenDie) {
    const char* value = std::getenv(kChildVariable);
    if (!value) GTEST_SKIP() << "only run by MenuFirstRun.KilledBetweenTheMenus";
    const std::string childArgs = value;
    const auto bar = childArgs.find('|');
    HeadlessOptions options;
    options.prefsFile = childArgs.substr(0, bar);
    options.text = false;
    HeadlessRunner r(options);
    nameThisDevice(r);
    r.loadScene(kMainMenuScene);
    r.step();
    r.tap(*findNamed(r.engine().scene(), "Close", findNamed(r.engine().scene(), "Tutorial Main")));
    r.tap(*findNamed(r.engine().scene(), childArgs.substr(bar + 1)));
    r.step(6);
    if (r.engine().scene().buildIndex() == kMainMenuScene) _exit(3);  // never reached the menu
    // Six frames in a window take 100 ms, long enough for the store's writer to commit what the menu
    // wrote; headless ones take microseconds.
    r.engine().prefs().flush();
    raise(SIGKILL);
}

class MenuFirstRun : public MenuTest {
protected:
    // A folder of this run's own: two suites at once on one machine must not share a store.
    void SetUp() override {
        MenuTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tilefall-menu-first-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
    }
    std::filesystem::path storeFile() { return dir_ / "store.sqlite"; }
    void TearDown() override {
        endLaunch();  // closes the store before its folder goes
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    // This test binary again, running only the child test above, on our store.
    int runKilledFirstLaunch(const std::string& button) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kChildVariable) + "=" + storeFile().string() + "|" + button);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe", filter = "--gtest_filter=MenuFirstLaunchChild.*",
                    disabled = "--gtest_also_run_disabled_tests", quiet = "--gtest_brief=1";
        char* argv[] = {self.data(), filter.data(), disabled.data(), quiet.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        // The child's test folder was never cleaned up: it was killed.
        std::error_code ec;
        std::filesystem::remove_all(
            std::filesystem::temp_directory_path() / ("tilefall-test-" + std::to_string(pid)), ec);
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    }

    void expectMedFirstRunValues(Prefs& p) {
        const int M = songCount(), B = buttonCount();
        for (int s = 0; s <= M + B; ++s)
            EXPECT_EQ(p.getString(keys::med(s)), s == 0 || s == M + 1 ? keys::Acik : keys::Kapali)
                << "slot " << s;
    }

private:
    std::filesystem::path dir_;
};

TEST_F(MenuFirstRun, KilledAfterTheMelodyMakerTheSongMenuStillGetsItsSlots) {
    ASSERT_EQ(runKilledFirstLaunch("Melody Button"), SIGKILL);

    launch(kMainMenuScene, storeFile());  // the next launch: a new process
    ASSERT_EQ(store().getInt(keys::oyun2menu), 1) << "the killed launch got as far as the menu";
    EXPECT_FALSE(store().hasKey(keys::med(0)));
    EXPECT_FALSE(SceneController::firstStart) << "the visit keys no longer ask for first-run values";
    tap("Songs Button");
    settle();
    expectMedFirstRunValues(store());
    EXPECT_FALSE(shown("Song Row 0/Lock Cover"));
    EXPECT_TRUE(shown("Song Row 1/Lock Cover"));
}

TEST_F(MenuFirstRun, KilledAfterTheSongMenuTheInstrumentFamilyIsStillWritten) {
    ASSERT_EQ(runKilledFirstLaunch("Songs Button"), SIGKILL);

    launch(kMainMenuScene, storeFile());
    expectMedFirstRunValues(store());
    EXPECT_FALSE(SceneController::firstGame1Start);
    const int N = int(content::instruments().size());
    ASSERT_FALSE(store().hasKey(keys::menu1Ens(0)));
    // What the melody-maker menu does when it opens.
    EXPECT_TRUE(EnsureMenu1EnsFamily(N));
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(store().getString(keys::menu1Ens(i)), i == 0 ? keys::Yes : keys::No);
}

// A store with bought songs but no visit keys (the keys were lost, or the store predates them):
// the main menu raises the first-run value, and the song menu still keeps every purchase.
TEST_F(MenuFirstRun, AFamilyThatHoldsValuesIsNeverRewritten) {
    const int bought = 3, boughtButton = 2;
    launch(kMainMenuScene, {}, [&](Prefs& p) {
        const int M = songCount(), B = buttonCount();
        for (int s = 0; s <= M + B; ++s)
            p.setString(keys::med(s), s == 0 || s == M + 1 || s == bought || s == M + 1 + boughtButton
                                          ? keys::Acik
                                          : keys::Kapali);
        p.setInt(keys::TSplash, 1);
    });
    ASSERT_TRUE(SceneController::firstStart);
    tap("Songs Button");
    settle();
    EXPECT_FALSE(SceneController::firstStart);
    EXPECT_EQ(store().getString(keys::med(bought)), keys::Acik);
    EXPECT_EQ(store().getString(keys::med(songCount() + 1 + boughtButton)), keys::Acik);
    EXPECT_FALSE(shown("Song Row 3/Lock Cover"));
}

TEST_F(MenuFirstRun, AnInstrumentFamilyThatHoldsValuesIsNeverRewritten) {
    const int bought = 2;
    launch(kMainMenuScene, {}, [&](Prefs& p) {
        for (int i = 0; i < int(content::instruments().size()); ++i)
            p.setString(keys::menu1Ens(i), i == 0 || i == bought ? keys::Yes : keys::No);
        p.setInt(keys::TSplash, 1);
    });
    ASSERT_TRUE(SceneController::firstGame1Start);
    tap("Melody Button");
    settle();
    EXPECT_FALSE(SceneController::firstGame1Start);
    EXPECT_EQ(store().getString(keys::menu1Ens(bought)), keys::Yes);
}

TEST_F(MenuFirstRun, EnsureWritesOnlyAFamilyWithNoEntryAtAll) {
    struct Case {
        const char* what;
        std::function<void(Prefs&)> before;
        bool writes;
    };
    const Case cases[] = {
        {"fresh store", [](Prefs&) {}, true},
        {"only other keys", [](Prefs& p) { p.setString(keys::menu1Ens(0), keys::Yes); }, true},
        {"one entry bought", [](Prefs& p) { p.setString(keys::med(5), keys::Acik); }, false},
        {"a spare entry of any value", [](Prefs& p) { p.setString(keys::med(10), "odd"); }, false},
    };
    const int M = 10, B = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch(kMainMenuScene, {}, c.before);
        EXPECT_EQ(EnsureMedFamily(M, B), c.writes);
        EXPECT_FALSE(EnsureMedFamily(M, B)) << "a second call finds the family";
        if (c.writes) {
            for (int s = 0; s <= M + B; ++s)
                EXPECT_EQ(store().getString(keys::med(s)), s == 0 || s == M + 1 ? keys::Acik : keys::Kapali);
        } else {
            EXPECT_FALSE(store().hasKey(keys::med(0))) << "nothing is added to a family that exists";
        }
    }
}

}  // namespace
}  // namespace tf::test
