#include "platform/core/services.h"

#include <map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/store/device_identity.h"

namespace tf {

namespace {
std::map<std::string, Resources::Builder>& templates() {
    static std::map<std::string, Resources::Builder> t;
    return t;
}
int vibrationCount = 0;
bool hasVibrator = false;
const bool hasVibratorReset = registerClassWideReset([] { hasVibrator = false; });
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
bool Device::canVibrate() { return hasVibrator; }
void Device::setCanVibrate(bool can) { hasVibrator = can; }

namespace {
// Worked out once a launch for each data folder: what it found is said once, not on every visit
// of the menu that logs in.
std::map<std::filesystem::path, DeviceIdentity>& identities() {
    static std::map<std::filesystem::path, DeviceIdentity> known;
    return known;
}
const bool identitiesReset = registerClassWideReset([] { identities().clear(); });
}  // namespace

const DeviceIdentity& Device::identity(Prefs& store) {
    const auto dir = paths::dataDir();
    auto& known = identities();
    if (auto it = known.find(dir); it != known.end()) return it->second;
    DeviceIdentity made = keepDeviceIdentity(dir, store);
    if (made.id.empty())
        Log::error(
            "The leaderboard stays offline this launch, and nothing is sent to it: no device identifier "
            "can be kept (" +
            made.problem + ")");
    return known.emplace(dir, std::move(made)).first->second;
}

std::string Device::uniqueIdentifier() { return identity(prefs()).id; }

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
