// The game against a real tilefall-server process: the real main menu logs in, asks for a name,
// hears the service refuse one, sends the gold after 3 s, shows the rows around the player; then
// the server is killed and the game carries on with the error popup.
#include "support/leaderboard_test_support.h"

namespace tf::test {
namespace {

TEST_F(LeaderboardTest, EndToEndAgainstARealServerThatDiesMidway) {
    std::filesystem::create_directories(data_);
    ServerProcess server(data_);
    ASSERT_NE(server.port(), 0) << "tilefall-server did not start: " << server.output();
    open(server.url(), [&] {
        seedPlayer("ana-0123456789abcdef", "Ana", 5000);
        seedPlayer("bo-0123456789abcdefg", "Bob", 10);
        store().setInt(keys::EnYuksekSkor, 700);
    });
    EXPECT_TRUE(shown("Name Panel")) << "a new player on this server";
    EXPECT_FALSE(shown("Logging In"));

    // Too short for the service: its own message comes back through the error handler.
    typeName("Name Panel", "Zo");
    tap("Name Panel/Submit");
    EXPECT_TRUE(shown("Error Popup"));
    EXPECT_EQ(label("Error Message"), "That name is too short. Use at least 3 characters.");
    EXPECT_TRUE(shown("Name Panel"));
    EXPECT_GE(log_.count(LogLevel::Info, "HTTP 400"), 1);
    tap("Error Popup/Close");

    typeName("Name Panel", "ë Çağrı");
    tap("Name Panel/Submit");
    EXPECT_FALSE(shown("Name Panel"));
    EXPECT_FALSE(shown("Error Popup"));

    runner_->stepSeconds(3.1);
    EXPECT_EQ(log_.count(LogLevel::Info, "Successfull leaderboard sent"), 1);
    EXPECT_NE(server.output().find("POST /v1/statistics 200"), std::string::npos) << server.output();

    tap("Leaderboard Button");
    const auto list = rows();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(labels(*list[0])[1]->text, "Ana");
    EXPECT_EQ(labels(*list[1])[0]->text, "2");
    EXPECT_EQ(labels(*list[1])[1]->text, "Zoë Çağrı");
    EXPECT_EQ(labels(*list[1])[2]->text, "700");
    EXPECT_EQ(labels(*list[1])[1]->color.g, 1.f);
    EXPECT_EQ(labels(*list[2])[1]->text, "Bob");
    EXPECT_EQ(store().getString(keys::DisplayName), "Ana");
    tap("Leaderboard Panel/Close");

    server.kill();
    tap("Leaderboard Button");
    EXPECT_TRUE(shown("Error Popup"));
    tap("Error Popup/Close");
    tap("Leaderboard Panel/Close");
    tap("Songs Button");
    runner_->step(6);
    EXPECT_EQ(scene().buildIndex(), kSongMenuScene) << "the game goes on without its server";
}

}  // namespace
}  // namespace tf::test
