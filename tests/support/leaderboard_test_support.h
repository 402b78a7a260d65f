#pragma once
// The main menu with its leaderboard in a headless runner, on a device and an offline service of
// the test's own, with every request the game sends recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "online/playfab_manager.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/net/backend_connection.h"
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "support/menu_test_support.h"
#include "support/online_test_support.h"

namespace tf::test {

class LeaderboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetClassWide();
        savedData_ = paths::dataDir();
        // A device and an offline service of this test's own.
        data_ = std::filesystem::temp_directory_path() /
                ("tilefall-lb-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_);
        paths::overrideDataDir(data_);
    }
    void TearDown() override {
        runner_.reset();
        paths::overrideDataDir(savedData_);
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }

    // A launch of the game into the main menu, with the tutorial closed in an earlier launch;
    // `beforeMenu` runs in the empty scene first (seeding the service, writing the store).
    void open(const std::string& url = "", const std::function<void()>& beforeMenu = {}) {
        resetClassWide();
        runner_.reset();
        HeadlessOptions o;
        o.text = withText_;
        o.backend.url = url;
        o.backend.timeoutSeconds = timeout_;
        o.backend.waitForAnswers = waitForAnswers_;
        runner_ = std::make_unique<HeadlessRunner>(o);
        auto recorder = std::make_unique<RecordingBackend>(runner_->engine().connectBackend());
        sent_ = recorder.get();
        runner_->engine().setBackend(std::move(recorder));
        store().setInt(keys::TSplash, 1);
        if (beforeMenu) beforeMenu();
        sent_->sent.clear();
        runner_->loadScene(kMainMenuScene);
        runner_->step();
    }

    // Another player of the same service, made through the engine's own client before the menu
    // opens (the menu's log-in then takes the ticket back).
    void seedPlayer(const std::string& customId, const std::string& name, int gold) {
        int steps = 0;
        bool done = false;
        GameBackend::LoginWithCustomID(
            customId, true, true,
            [&](const LoginResult&) {
                GameBackend::UpdateUserTitleDisplayName(
                    name,
                    [&](const std::string&) {
                        GameBackend::UpdatePlayerStatistics(
                            {{"Velvet-Lark", gold}}, [&] { done = true; },
                            [&](const BackendError& e) { FAIL() << e.report(); });
                    },
                    [&](const BackendError& e) { FAIL() << e.report(); });
            },
            [&](const BackendError& e) { FAIL() << e.report(); });
        while (!done && steps++ < 10) runner_->step();
        ASSERT_TRUE(done);
    }

    Scene& scene() { return runner_->engine().scene(); }
    Prefs& store() { return runner_->engine().prefs(); }
    GameObject& object(std::string_view path) {
        GameObject* at = nullptr;
        while (!path.empty()) {
            const auto slash = path.find('/');
            at = findNamed(scene(), path.substr(0, slash), at);
            if (!at) throw std::runtime_error("no object " + std::string(path.substr(0, slash)));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return *at;
    }
    bool shown(std::string_view path) { return object(path).activeInHierarchy(); }
    void tap(std::string_view path) { runner_->tap(object(path)); }
    void typeName(std::string_view panel, const std::string& name) {
        tap(std::string(panel) + "/Name Field");
        runner_->typeText(name);
        runner_->step();
    }
    std::string label(std::string_view path) { return object(path).get<ui::Text>()->text; }
    PlayfabManager& manager() { return *object("Playfab Manager").get<PlayfabManager>(); }
    std::vector<GameObject*> rows() {
        std::vector<GameObject*> out;
        GameObject* parent = manager().rowsParent;
        for (int i = 0; i < parent->childCount(); ++i)
            if (!parent->child(i)->destroyed()) out.push_back(parent->child(i));
        return out;
    }
    static std::vector<ui::Text*> labels(GameObject& row) {
        return {row.findChild("Rank")->get<ui::Text>(), row.findChild("Name")->get<ui::Text>(),
                row.findChild("Score")->get<ui::Text>()};
    }
    std::string deviceId() {
        std::ifstream in(data_ / "device-id");
        std::string id;
        in >> id;
        return id;
    }

    // A scripted loopback server; the game's client lets go of it before it stops.
    ScriptedServer& scripted() {
        if (!server_) server_ = std::make_unique<ScriptedServer>();
        return *server_;
    }

    // Each frame waits for the answers due, so a long time-out costs a test nothing; a short one
    // would turn a busy machine's slow log-in into a failure. Tests of the time-out set their own.
    double timeout_ = 30;
    bool withText_ = false;  // labels are only drawn for screenshots
    bool waitForAnswers_ = true;
    RecordingBackend* sent_ = nullptr;
    Log::Capture log_;
    std::filesystem::path data_, savedData_;
    std::unique_ptr<ScriptedServer> server_;
    std::unique_ptr<HeadlessRunner> runner_;
};

}  // namespace tf::test
