// tilefall-verify against the service's store: a genuine score is accepted, and forged ones are
// refused with the reason (a score one point higher, input edited after the run, a replay of
// another song, one recorded with another build's content, a truncated file; in SONG mode a song
// slowed down, a music clock run backwards or taken out). Two verifiers on a
// real redis-server and on a SQLite file, one killed with SIGKILL in the middle of a score: every
// score is decided exactly once and none is lost.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "replay/replay.h"
#include "score_store.h"
#include "service.h"
#include "service_test_support.h"

namespace tf::verify_test {
namespace {

namespace fs = std::filesystem;
using server::testing::Child;
using server::testing::RedisServer;
using server::testing::TempDir;

std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(n));
    return out;
}

std::string cacheArgs() {
    const char* cache = std::getenv("TILEFALL_TEST_CACHE");
    return cache ? std::string(" --cache-dir ") + cache : std::string();
}

// A run of the song game as a player's game records it: its kept replay file's bytes.
std::string recordedRun(const TempDir& dir, int seed, double seconds, const std::string& mode = "classic") {
    const fs::path data = dir.file("run-" + std::to_string(seed));
    const std::string cmd = std::string(TILEFALL_BINARY) +
                            " --headless --autoplay --accuracy 0.8 --no-render --seed " +
                            std::to_string(seed) + " --seconds " + std::to_string(seconds) + " --mode " +
                            mode + " --data-dir " + data.string() + cacheArgs() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(data / "replays" / "recent" / "000001.tfr", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

replay::Replay decoded(const std::string& bytes) {
    std::string why;
    auto r = replay::decode(bytes, why);
    EXPECT_TRUE(r) << why;
    return r ? *r : replay::Replay{};
}

server::ScoreClaim claimOf(const std::string& player, const std::string& bytes, long long score,
                           const std::string& song = "0", const std::string& mode = "classic") {
    return {player, song, mode, score, base64(bytes)};
}

std::vector<std::string> verifierArgs(const std::string& store, const std::string& name, int lease) {
    std::vector<std::string> a{TILEFALL_VERIFY_BINARY, "--store", store, "--name", name, "--lease",
                               std::to_string(lease)};
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) a.insert(a.end(), {"--cache-dir", cache});
    return a;
}

TEST(Verifier, AcceptsTheGenuineScoreAndRefusesEachForgeryWithItsReason) {
    TempDir dir;
    const std::string store = "sqlite:" + dir.file("scores.sqlite");
    auto service = server::openStorage(store);  // the service's store, as it lays it out
    auto scores = server::openScoreStore(store);
    const std::string genuine = recordedRun(dir, 4, 30);
    const replay::Replay r = decoded(genuine);
    ASSERT_GT(r.claim.score, 0);

    replay::Replay edited = r;  // the second half of the player's input taken away
    edited.inputs.resize(edited.inputs.size() / 2);
    replay::Replay foreign = r;  // recorded by a build with other songs or tables
    foreign.content ^= 1;

    // A run in SONG mode, whose tiles keep to the music's clock as the replay recorded it.
    const std::string song = recordedRun(dir, 5, 20, "song");
    const replay::Replay s = decoded(song);
    ASSERT_GT(s.claim.score, 0);
    ASSERT_GT(s.clock.size(), 100u);
    replay::Replay slowed = s;  // the song at four fifths of its speed once it has begun
    for (replay::ClockReading& c : slowed.clock)
        if (c.seconds > 2) c.seconds = 2 + (c.seconds - 2) * 0.8;
    replay::Replay backwards = s;  // a moment of the song played again
    backwards.clock[backwards.clock.size() / 2].seconds -= 0.2;
    replay::Replay noClock = s;  // the clock taken out
    noClock.clock.clear();
    auto songClaim = [&](const char* player, const replay::Replay& forged) {
        return claimOf(player, replay::encode(forged), s.claim.score, "0", "song");
    };

    struct Case {
        const char* what;
        server::ScoreClaim claim;
        const char* says;  // "" for accepted
    };
    const Case cases[] = {
        {"genuine", claimOf("p1", genuine, r.claim.score), ""},
        {"a point more", claimOf("p2", genuine, r.claim.score + 1), "not the"},
        {"edited input", claimOf("p3", replay::encode(edited), r.claim.score), "played again"},
        {"another song", claimOf("p4", genuine, r.claim.score, "3"), "another song"},
        {"another build's content", claimOf("p5", replay::encode(foreign), r.claim.score), "unknown content"},
        {"truncated", claimOf("p6", genuine.substr(0, genuine.size() * 2 / 3), r.claim.score), "truncated"},
        {"genuine in SONG mode", claimOf("s1", song, s.claim.score, "0", "song"), ""},
        {"a slowed-down song", songClaim("s2", slowed), "music clock is"},
        {"a clock that runs backwards", songClaim("s3", backwards), "music clock runs backwards"},
        {"no clock", songClaim("s4", noClock), "music clock lacks a reading"},
    };
    std::vector<std::string> ids;
    for (const Case& c : cases) ids.push_back(scores->add(c.claim));
    Child verifier([&] {
        auto a = verifierArgs(store, "v1", 60);
        a.push_back("--once");
        return a;
    }());
    EXPECT_EQ(verifier.stop(0, 120), 0) << verifier.output();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto found = scores->find(ids[i]);
        ASSERT_TRUE(found);
        const bool accepted = std::string(cases[i].says).empty();
        EXPECT_EQ(found->state, accepted ? server::ScoreState::Accepted : server::ScoreState::Refused)
            << cases[i].what << ": " << found->reason;
        EXPECT_NE(found->reason.find(cases[i].says), std::string::npos)
            << cases[i].what << ": " << found->reason;
    }
    const auto board = scores->top("0", "classic", 10);
    ASSERT_EQ(board.size(), 1u) << "only the genuine score is shown";
    EXPECT_EQ(board[0].playerId, "p1");
    const auto songBoard = scores->top("0", "song", 10);
    ASSERT_EQ(songBoard.size(), 1u) << "only the genuine score is shown";
    EXPECT_EQ(songBoard[0].playerId, "s1");
}

class TwoVerifiers : public ::testing::TestWithParam<std::string> {};

TEST_P(TwoVerifiers, OneKilledMidScoreLeavesEveryScoreDecidedExactlyOnce) {
    TempDir dir;
    std::unique_ptr<RedisServer> redis;
    std::string store = "sqlite:" + dir.file("scores.sqlite");
    if (GetParam() == "redis") {
        redis = std::make_unique<RedisServer>();
        store = redis->address();
    }
    auto service = server::openStorage(store);
    auto scores = server::openScoreStore(store);
    const std::string run = recordedRun(dir, 6, 20);
    const long long score = decoded(run).claim.score;
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(scores->add(claimOf("p" + std::to_string(i), run, score)));

    // A takes a score and is killed while its child plays it.
    Child a(verifierArgs(store, "verifier-a", 2));
    std::string heldByA;
    for (int i = 0; i < 2000 && heldByA.empty(); ++i) {
        const std::string out = a.output();
        if (auto at = out.find("verifying ");
            at != std::string::npos && out.find('\n', at) != std::string::npos)
            heldByA = out.substr(at + 10, out.find('\n', at) - at - 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(heldByA.empty()) << a.output();
    a.stop(SIGKILL, 10);
    // B works through the queue; A's score comes to it once A's lease has run out.
    Child b(verifierArgs(store, "verifier-b", 2));
    auto allDecided = [&] {
        for (const auto& id : ids)
            if (scores->find(id)->state == server::ScoreState::Pending) return false;
        return true;
    };
    // Every verdict is said on B's output just after it is stored.
    auto said = [&] {
        std::size_t n = 0;
        const std::string out = b.output();
        for (std::size_t at = 0; (at = out.find("decided ", at)) != std::string::npos; at += 8) ++n;
        return n;
    };
    for (int i = 0; i < 600 && (!allDecided() || said() < ids.size()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    b.stop(SIGTERM, 10);
    ASSERT_TRUE(allDecided()) << "A:\n" << a.output() << "B:\n" << b.output();
    std::map<std::string, int> decided;
    for (const std::string& out : {a.output(), b.output()})
        for (std::size_t at = 0; (at = out.find("decided ", at)) != std::string::npos; at += 8)
            ++decided[out.substr(at + 8, out.find(' ', at + 8) - at - 8)];
    for (const auto& id : ids) {
        EXPECT_EQ(decided[id], 1) << "score " << id << "\nA:\n" << a.output() << "B:\n" << b.output();
        EXPECT_EQ(scores->find(id)->state, server::ScoreState::Accepted) << scores->find(id)->reason;
    }
    EXPECT_EQ(scores->top("0", "classic", 10).size(), ids.size());
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoVerifiers, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tf::verify_test
