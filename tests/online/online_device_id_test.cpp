// The device identifier that logs the player in: random, made once, kept private in the data
// folder, and always in the form the service takes as a custom identifier.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/core/paths.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"

namespace tf::test {
namespace {

// Every character among `allowed`, and a length from `lo` to `hi`.
bool madeOf(const std::string& s, std::string_view allowed, std::size_t lo, std::size_t hi) {
    return s.size() >= lo && s.size() <= hi && s.find_first_not_of(allowed) == std::string::npos;
}
const std::string_view kLowerHex = "0123456789abcdef";
const std::string_view kCustomId = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

class DeviceIdentifier : public ::testing::Test {
protected:
    void SetUp() override { saved_ = paths::dataDir(); }
    void TearDown() override {
        paths::overrideDataDir(saved_);
        std::error_code ec;
        for (auto& d : made_) std::filesystem::remove_all(d, ec);
    }
    // A data folder of its own (the identifier is remembered per folder), holding `file` if given.
    std::filesystem::path folder(const std::string& name, const char* file = nullptr, mode_t mode = 0644) {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("tilefall-id-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (file) {
            std::ofstream(dir / "device-id") << file;
            ::chmod((dir / "device-id").c_str(), mode);
        }
        made_.push_back(dir);
        paths::overrideDataDir(dir);
        store_ = Prefs::open(dir / "prefs.sqlite");
        return dir;
    }
    // The identifier of the current data folder, as the leaderboard asks for it.
    std::string identifier() { return Device::identity(*store_).id; }
    static std::string stored(const std::filesystem::path& dir) {
        std::ifstream in(dir / "device-id");
        std::string s;
        in >> s;
        return s;
    }
    static mode_t modeOf(const std::filesystem::path& dir) {
        struct stat st {};
        ::stat((dir / "device-id").c_str(), &st);
        return st.st_mode & 0777;
    }
    std::filesystem::path saved_;
    std::unique_ptr<Prefs> store_;
    std::vector<std::filesystem::path> made_;
};

TEST_F(DeviceIdentifier, AFirstRunMakes128RandomBitsKeptForThisUserOnly) {
    const auto a = folder("first");
    const std::string id = identifier();
    EXPECT_TRUE(madeOf(id, kLowerHex, 32, 32)) << id;
    EXPECT_EQ(stored(a), id);
    EXPECT_EQ(modeOf(a), 0600u);
    EXPECT_EQ(identifier(), id);

    folder("second");
    EXPECT_NE(identifier(), id) << "another install, another identifier";
}

TEST_F(DeviceIdentifier, AKeptIdentifierStaysAndAnUnusableOneIsReplaced) {
    const struct {
        const char* name;
        const char* file;
        bool kept;
    } cases[] = {
        {"kept", "0123456789abcdef0123456789abcdef\n", true},
        {"kept-other-form", "Old_Install-Id_1234\n", true},
        {"short", "abc\n", false},
        {"bad-characters", "0123456789abcdef'; DROP TABLE x;--\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = folder(c.name, c.file);
        const std::string id = identifier();
        EXPECT_TRUE(madeOf(id, kCustomId, 16, 100)) << id;
        if (c.kept) {
            EXPECT_EQ(id + "\n", c.file);
        }
        EXPECT_EQ(stored(dir), id);
        EXPECT_EQ(modeOf(dir), 0600u) << "an older, readable file is made private";
    }
}

}  // namespace
}  // namespace tf::test
