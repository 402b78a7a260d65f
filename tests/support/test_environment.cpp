// Every test process keeps its files in a temporary folder (sounds in the shared cache that ctest
// names), registers the game's scenes, and never touches the real user's folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/in_process_backend.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/ui/screen.h"
#include "scenes/shared/scenes.h"

namespace {

class TilefallEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        namespace fs = std::filesystem;
        home_ = fs::temp_directory_path() / ("tilefall-test-" + std::to_string(::getpid()));
        fs::create_directories(home_);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        // Where no session gave one, the sound server's client library would make a runtime
        // folder of its own in the temporary folder for every audio device opened, and leave it.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); !runtime || !*runtime) {
            fs::create_directories(home_ / "runtime");
            fs::permissions(home_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
            setenv("XDG_RUNTIME_DIR", (home_ / "runtime").c_str(), 1);
        }
        tf::paths::overrideDataDir(home_ / "data" / "tilefall");
        const char* shared = std::getenv("TILEFALL_TEST_CACHE");
        tf::paths::overrideCacheDir(shared && *shared ? fs::path(shared) : home_ / "cache" / "tilefall");
        tf::Log::setPrintLevel(tf::LogLevel::Error);
        tf::registerGameScenes();
        tf::useTheInProcessService();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

private:
    std::filesystem::path home_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TilefallEnvironment);

// Every test starts on the design screen, whatever shape the last one left behind, and with a
// data folder of its own, as in a process of its own: the store, the device's identifier and the
// in-process leaderboard service's accounts there are not the ones an earlier case left.
class FreshStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        tf::Screen::resize(tf::kDesignWidth, tf::kDesignHeight);
        const std::filesystem::path home = std::getenv("HOME");
        tf::paths::overrideDataDir(home / "data" / ("tilefall-" + std::to_string(++started_)));
    }
    int started_ = 0;
};

const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return true;
}();

}  // namespace
