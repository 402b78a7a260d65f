#include "platform/services.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <map>
#include <stdexcept>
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
// What the service takes as a custom identifier; anything else in the file is not ours.
bool usableIdentifier(const std::string& id) {
    if (id.size() < 16 || id.size() > 100) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

std::string readIdentifier(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string id;
    if (!(in >> id) || !usableIdentifier(id)) return "";
    return id;
}

// 128 bits from the operating system, in hex.
std::string freshIdentifier() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the system has no random numbers to give");
        got += std::size_t(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}
}  // namespace

// A random identifier made on the first run and kept in the data folder, readable by this user
// only: it is what logs the player in, so it is as good as a password. Never a hardware id.
std::string Device::uniqueIdentifier() {
    const auto dir = paths::dataDir();
    static std::map<std::filesystem::path, std::string> known;
    if (auto it = known.find(dir); it != known.end()) return it->second;
    const auto file = dir / "device-id";
    std::string id = readIdentifier(file);
    if (!id.empty()) ::chmod(file.c_str(), 0600);  // kept by an older build with the default mode
    if (id.empty()) {
        id = freshIdentifier();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // Written whole under another name, then linked in: a reader never sees half an id, and
        // of two first runs at once the first one's id stays.
        const auto temp = dir / ("device-id." + std::to_string(::getpid()) + ".new");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string line = id + "\n";
            const bool written =
                ::write(fd, line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd) == 0;
            ::close(fd);
            if (written) {
                if (::link(temp.c_str(), file.c_str()) != 0 && errno == EEXIST) {
                    if (std::string other = readIdentifier(file); !other.empty())
                        id = other;
                    else
                        std::filesystem::rename(temp, file, ec);  // the old file held no usable id
                }
            }
            std::filesystem::remove(temp, ec);
        }
        if (readIdentifier(file) != id)
            Log::error("The device identifier could not be kept; it lasts this session");
    }
    known[dir] = id;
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
