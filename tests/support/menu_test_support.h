#pragma once
// Shared by the menu tests: the real scenes in a headless runner, objects found by name, and
// taps on them through the pointer path.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backends/headless/headless_runner.h"
#include "platform/core/scene.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "scenes/shared/scenes.h"
#include "support/online_test_support.h"

namespace tf::test {

// The first object called `name` under `root` (or anywhere in the scene), hidden ones included.
inline GameObject* findNamed(Scene& scene, std::string_view name, GameObject* root = nullptr) {
    GameObject* found = nullptr;
    auto visit = [&](GameObject& o) {
        if (!found && o.name == name) found = &o;
    };
    if (root) {
        std::vector<GameObject*> stack{root};
        while (!stack.empty() && !found) {
            GameObject* o = stack.back();
            stack.pop_back();
            visit(*o);
            for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->child(i));
        }
    } else {
        scene.forEach(visit);
    }
    return found;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { resetClassWide(); }

    // A fresh runner on `scene`, with the store in `prefsFile` (in memory when empty); `before`
    // writes into the store what earlier launches would have left there.
    void launch(int scene, const std::filesystem::path& prefsFile = {},
                const std::function<void(Prefs&)>& before = {}) {
        HeadlessOptions options;
        options.prefsFile = prefsFile;
        options.text = withText_;
        options.width = screenWidth_;
        options.height = screenHeight_;
        runner_.reset();
        runner_ = std::make_unique<HeadlessRunner>(options);
        if (before) before(runner_->engine().prefs());
        if (namedPlayer_) nameThisDevice(*runner_);  // also for scenes that lead back to the menu
        runner_->loadScene(scene);
        runner_->step();
    }
    HeadlessRunner& runner() { return *runner_; }
    // The launch ends as a player's would: its store is closed.
    void endLaunch() { runner_.reset(); }
    Prefs& store() { return runner_->engine().prefs(); }
    Scene& scene() { return runner_->engine().scene(); }
    int sceneIndex() { return scene().buildIndex(); }

    // "Song Row 3" or "Song Row 3/Lock Cover": each part found under the one before it.
    GameObject& object(std::string_view path) {
        GameObject* at = nullptr;
        while (!path.empty()) {
            const auto slash = path.find('/');
            const std::string_view part = path.substr(0, slash);
            at = findNamed(scene(), part, at);
            if (!at) throw std::runtime_error("no object " + std::string(part));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return *at;
    }
    bool shown(std::string_view path) { return object(path).activeInHierarchy(); }
    void tap(std::string_view path) { runner_->tap(object(path)); }
    // Lets a scene change started by the last tap finish.
    void settle(int frames = 6) { runner_->step(frames); }

    bool withText_ = false;                                          // labels are only drawn for screenshots
    int screenWidth_ = kDesignWidth, screenHeight_ = kDesignHeight;  // the screen in pixels
    bool namedPlayer_ = true;  // the device's account has a name, so the name panel stays shut

private:
    std::unique_ptr<HeadlessRunner> runner_;
};

}  // namespace tf::test
