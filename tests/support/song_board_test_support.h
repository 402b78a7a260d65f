#pragma once
// Shared by the tests that show a song's board: other players' scores put on it, and the verifier
// as it is deployed deciding every score still pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "platform/net/game_backend.h"
#include "score_store.h"

namespace tf::test {

struct Rival {
    std::string name;
    long long score;
};

// Other players' scores (one account per name; "" for one that never chose a name) on `song`'s board for
// `mode`, sent as the game sends them through the engine's own client and accepted at once: their replays are
// not what the tests are about. Run it before the player's own run is sent, as it accepts every score then
// pending in `store`.
inline void seedRivals(HeadlessRunner& runner, const std::filesystem::path& store, int song,
                       const std::vector<Rival>& rivals, const std::string& mode = "song") {
    for (std::size_t i = 0; i < rivals.size(); ++i) {
        bool done = false;
        std::string id = "rival-" + rivals[i].name + "-0123456789abcdef";
        std::replace(id.begin(), id.end(), ' ', '-');
        auto send = [&] {
            GameBackend::SendSongScore(
                std::to_string(song), mode, rivals[i].score, "a rival's replay",
                [&](const SongScoreState&) { done = true; },
                [&](const BackendError& e) { FAIL() << e.report(); });
        };
        GameBackend::LoginWithCustomID(
            id, true, false,
            [&](const LoginResult&) {
                if (rivals[i].name.empty()) return send();  // a player who never chose a name
                GameBackend::UpdateUserTitleDisplayName(
                    rivals[i].name, [&](const std::string&) { send(); },
                    [&](const BackendError& e) { FAIL() << e.report(); });
            },
            [&](const BackendError& e) { FAIL() << e.report(); });
        for (int f = 0; f < 10 && !done; ++f) runner.step();
        ASSERT_TRUE(done) << rivals[i].name;
    }
    auto scores = server::openScoreStore("sqlite:" + store.string());
    while (auto job = scores->take("seeder", 600)) ASSERT_TRUE(scores->decide(*job, true, ""));
}

// The verifier as it is deployed, on the store the service keeps: every pending score decided.
inline void verifyEverything(const std::filesystem::path& store) {
    std::string cmd = std::string(TILEFALL_VERIFY_BINARY) + " --once --store sqlite:" + store.string();
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) cmd += std::string(" --cache-dir ") + cache;
    cmd += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

}  // namespace tf::test
