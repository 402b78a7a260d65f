#include "platform/services.h"

#include <fstream>
#include <map>
#include <vector>

#include "platform/log.h"
#include "platform/paths.h"

namespace tf {

namespace {
std::map<std::string, Resources::Builder>& templates() {
    static std::map<std::string, Resources::Builder> t;
    return t;
}
int vibrationCount = 0;
}  // namespace

void Resources::registerTemplate(std::string name, Builder build) {
    templates()[std::move(name)] = std::move(build);
}

GameObject* Resources::load(const std::string& name) {
    auto it = templates().find(name);
    if (it == templates().end()) return nullptr;
    Scene& scene = Engine::current().scene();
    // One template per scene: look for it among the scene's templates first.
    const std::string key = "resource:" + name;
    if (GameObject* made = scene.findTemplate(key)) return made;
    GameObject& holder = scene.createTemplate(key);
    it->second(holder);
    return &holder;
}

// Desktops have no vibrator; the log says what a phone would do.
void Device::vibrate(int ms) {
    ++vibrationCount;
    Log::debug("vibrate " + std::to_string(ms) + " ms");
}
int Device::vibrations() { return vibrationCount; }

// A random identifier made once and kept beside the store, stable across launches.
std::string Device::uniqueIdentifier() {
    const auto file = paths::dataDir() / "device-id";
    {
        std::ifstream in(file);
        std::string id;
        if (in >> id && !id.empty()) return id;
    }
    std::string id;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += hex[Engine::current().effectsRandom().range(0, 16)];
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream(file) << id << '\n';
    return id;
}

}  // namespace tf

namespace tf {
namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace
bool registerClassWideReset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
    return true;
}
void resetClassWide() {
    for (auto& r : resets()) r();
}
}  // namespace tf
