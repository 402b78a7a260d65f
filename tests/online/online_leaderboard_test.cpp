// The leaderboard and the player's name in the real main menu, driven through its buttons, the
// text field and scripted typing, against the in-process service (or a scripted loopback server
// where a test needs answers the service would never give).
#include <chrono>
#include <thread>

#include "support/leaderboard_test_support.h"

namespace tf::test {
namespace {

TEST_F(LeaderboardTest, AFreshAccountIsAskedForANameOnceAndKeepsIt) {
    open();
    ASSERT_EQ(sent_->count("/v1/login"), 1);
    const auto login = nlohmann::json::parse(sent_->sent[0].body);
    EXPECT_EQ(login["custom_id"], deviceId());
    EXPECT_EQ(login["create_account"], true);
    EXPECT_EQ(login["include_profile"], true);
    EXPECT_TRUE(shown("Name Panel"));
    EXPECT_FALSE(shown("Logging In"));
    EXPECT_FALSE(manager().loggedInPlayfabId.empty());

    typeName("Name Panel", "Zoë");
    tap("Name Panel/Submit");
    EXPECT_EQ(label("Name Panel/Name Field/Text"), "Zoë");
    EXPECT_FALSE(shown("Name Panel"));
    EXPECT_EQ(log_.count(LogLevel::Info, "Updated display name!"), 1);
    EXPECT_EQ(nlohmann::json::parse(sent_->sent.back().body)["display_name"], "Zoë");

    open();
    runner_->step(5);
    EXPECT_FALSE(shown("Name Panel")) << "an account with a name never sees the panel";
    EXPECT_FALSE(shown("Error Popup"));
}

TEST_F(LeaderboardTest, AnEmptyNameShowsTheUsernameErrorAndSendsNothing) {
    open();
    tap("Name Panel/Submit");
    EXPECT_TRUE(shown("Error Popup"));
    EXPECT_EQ(label("Error Title"), "Username error!");
    EXPECT_EQ(label("Error Message"),
              "You have entered incomplete or incorrectly! Please enter your player name !");
    EXPECT_FALSE(shown("Error Hint"));
    EXPECT_EQ(sent_->count("/v1/display-name"), 0);
    EXPECT_TRUE(shown("Name Panel")) << "still waiting for a name";
}

// Beyond the field's length the service decides: its reason, written for the player, is what the
// popup says, in place of the connection text; the log still has the whole report.
TEST_F(LeaderboardTest, ANameTheServiceRefusesShowsTheServicesReasonOnThePopup) {
    const struct {
        std::string name, reason;
    } cases[] = {
        {"   ", "Please type a name, not just spaces."},
        {"ab", "That name is too short. Use at least 3 characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.name + "'");
        open();
        typeName("Name Panel", c.name);
        tap("Name Panel/Submit");
        ASSERT_EQ(sent_->count("/v1/display-name"), 1) << "a name of blanks is not empty";
        EXPECT_TRUE(shown("Error Popup"));
        EXPECT_EQ(label("Error Title"), "Username error!");
        EXPECT_EQ(label("Error Message"), c.reason);
        EXPECT_FALSE(shown("Error Hint"));
        EXPECT_TRUE(shown("Name Panel"));
        EXPECT_GE(log_.count(LogLevel::Info, "Error while logging in/creating account!"), 1);
        EXPECT_GE(log_.count(LogLevel::Info, "HTTP 400"), 1);
    }
}

// The fields hold what the service would keep, so a name typed on and on is cut at 25 letters
// (whole characters, however many bytes each) and taken, never refused for its length.
TEST_F(LeaderboardTest, TheNameFieldsStopAtTheLongestNameTheServiceTakes) {
    const std::string letters[] = {"x", "\xC3\xA9", "\xE6\x9D\xB1"};  // one, two and three bytes
    std::string typed, kept;
    for (int i = 0; i < 32; ++i) (i < 25 ? kept : typed) += letters[i % 3];
    typed = kept + typed;
    open();
    typeName("Name Panel", typed);
    EXPECT_EQ(label("Name Panel/Name Field/Text"), kept);
    tap("Name Panel/Submit");
    ASSERT_EQ(sent_->count("/v1/display-name"), 1);
    EXPECT_EQ(nlohmann::json::parse(sent_->sent.back().body)["display_name"], kept);
    EXPECT_FALSE(shown("Error Popup"));
    EXPECT_FALSE(shown("Name Panel")) << "taken";

    tap("Leaderboard Button");
    tap("Leaderboard Panel/Change Name");
    typeName("Change Name Panel", std::string(32, 'z'));
    tap("Change Name Panel/Submit");
    EXPECT_EQ(nlohmann::json::parse(sent_->sent.back().body)["display_name"], std::string(25, 'z'));
    EXPECT_FALSE(shown("Change Name Panel")) << "taken";
}

// With no name yet and the service gone after the log-in, SAVE can only fail: the player still
// gets past the panel, by LATER or Esc, and plays; the next visit asks again.
TEST_F(LeaderboardTest, TheNamePanelNeverTrapsThePlayer) {
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "LATER");
        ScriptedServer& server = scripted();
        server.answer("/v1/login", 200, R"({"player_id":"me","session_ticket":"tk-1","profile":{}})");
        open(server.url());
        ASSERT_TRUE(shown("Name Panel"));
        server.stop();
        typeName("Name Panel", "Lumi");
        tap("Name Panel/Submit");
        ASSERT_TRUE(shown("Error Popup"));
        EXPECT_EQ(label("Error Title"), "Connection error!") << "not a refusal of the name";
        tap("Error Popup/Close");
        ASSERT_TRUE(shown("Name Panel"));
        if (byEsc) {
            runner_->keyDown("Escape");
            runner_->step();
            runner_->keyUp("Escape");
        } else {
            tap("Name Panel/Later");
        }
        EXPECT_FALSE(shown("Name Panel"));
        tap("Songs Button");
        runner_->step(6);
        EXPECT_EQ(scene().buildIndex(), kSongMenuScene);
        server_.reset();
    }
    open();
    EXPECT_TRUE(shown("Name Panel")) << "asked again while the account has no name";
}

TEST_F(LeaderboardTest, TheGoldBalanceGoesOutThreeSecondsAfterTheMenuBegins) {
    open("", [&] { store().setInt(keys::EnYuksekSkor, 1234); });
    runner_->stepSeconds(2.9);
    EXPECT_EQ(sent_->count("/v1/statistics"), 0);
    runner_->stepSeconds(0.2);
    ASSERT_EQ(sent_->count("/v1/statistics"), 1);
    const auto body = nlohmann::json::parse(sent_->sent.back().body);
    EXPECT_EQ(body, nlohmann::json::parse(R"({"statistics":[{"name":"Velvet-Lark","value":1234}]})"));
    EXPECT_EQ(log_.count(LogLevel::Info, "Successfull leaderboard sent"), 1);
    EXPECT_FALSE(shown("Error Popup"));
}

// No identifier can be kept (a folder where the file belongs): the menu says so once a launch,
// sends nothing, not even the statistic, and says it again when the leaderboard is asked for.
TEST_F(LeaderboardTest, WithNoIdentifierToKeepTheMenuPlaysOfflineAndSendsNothing) {
    std::filesystem::create_directories(paths::dataDir() / "device-id");
    open();
    runner_->stepSeconds(4);
    EXPECT_TRUE(shown("Error Popup"));
    EXPECT_EQ(label("Error Title"), "Playing offline");
    EXPECT_FALSE(shown("Name Panel"));
    EXPECT_FALSE(shown("Logging In"));
    EXPECT_TRUE(sent_->sent.empty()) << sent_->sent.front().path;

    tap("Error Popup/Close");
    runner_->loadScene(kMainMenuScene);  // back from another menu in the same launch
    runner_->stepSeconds(4);
    EXPECT_FALSE(shown("Error Popup")) << "said once a launch";
    tap("Leaderboard Button");
    EXPECT_TRUE(shown("Error Popup"));
    EXPECT_EQ(label("Error Title"), "Playing offline");
    EXPECT_FALSE(shown("Leaderboard Panel"));
    EXPECT_TRUE(sent_->sent.empty());
    EXPECT_EQ(log_.count(LogLevel::Error, "leaderboard stays offline"), 1);
}

TEST_F(LeaderboardTest, TheLeaderboardShowsTheRowsAroundThePlayerWithOnlyItsOwnRowInCyan) {
    open("", [&] {
        seedPlayer("ana-0123456789abcdef", "Ana", 5000);
        seedPlayer("other-0123456789abcdef", "Tester", 3000);  // a namesake, not the player
        seedPlayer(Device::uniqueIdentifier(), "Tester", 0);
        store().setInt(keys::EnYuksekSkor, 4000);
    });
    tap("Leaderboard Button");
    EXPECT_TRUE(shown("Leaderboard Panel"));
    // The statistic first, then the leaderboard, back to back.
    ASSERT_GE(sent_->sent.size(), 2u);
    const auto& last = sent_->sent.back();
    EXPECT_EQ(sent_->sent[sent_->sent.size() - 2].path, "/v1/statistics");
    EXPECT_EQ(last.path, "/v1/leaderboard/around?statistic=Velvet-Lark&max=10");

    const auto list = rows();
    ASSERT_EQ(list.size(), 3u);
    const struct {
        const char *rank, *name, *score;
        bool own;
    } want[] = {
        {"1", "Ana", "5,000", false}, {"2", "Tester", "4,000", true}, {"3", "Tester", "3,000", false}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto l = labels(*list[i]);
        EXPECT_EQ(l[0]->text, want[i].rank);
        EXPECT_EQ(l[1]->text, want[i].name);
        EXPECT_EQ(l[2]->text, want[i].score);
        for (ui::Text* t : l) {
            const bool cyan = t->color.r == 0 && t->color.g == 1 && t->color.b == 1 && t->color.a == 1;
            EXPECT_EQ(cyan, want[i].own) << t->gameObject().name;
        }
    }
    EXPECT_EQ(store().getString(keys::DisplayName), "Ana") << "the top row, not the player";
    EXPECT_EQ(store().getInt(keys::DisplayScore), 5000);

    tap("Leaderboard Panel/Close");
    EXPECT_FALSE(shown("Leaderboard Panel"));
}

TEST_F(LeaderboardTest, TheChangeNamePanelRenamesThePlayerWithAnyScript) {
    open("", [&] { seedPlayer(Device::uniqueIdentifier(), "Tester", 10); });
    tap("Leaderboard Button");
    tap("Leaderboard Panel/Change Name");
    EXPECT_TRUE(shown("Change Name Panel"));
    // An empty change is refused by the game itself, as on the first panel.
    tap("Change Name Panel/Submit");
    EXPECT_EQ(label("Error Title"), "Username error!");
    EXPECT_EQ(sent_->count("/v1/display-name"), 0);
    tap("Error Popup/Close");

    typeName("Change Name Panel", "Çağrı");
    tap("Change Name Panel/Submit");
    EXPECT_FALSE(shown("Change Name Panel"));
    EXPECT_FALSE(shown("Name Panel"));
    tap("Leaderboard Panel/Close");
    tap("Leaderboard Button");
    const auto list = rows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(labels(*list[0])[1]->text, "Çağrı");
}

// Answers that the real service would not give: each row set is built from scratch, and an
// empty list leaves no rows and writes neither key.
TEST_F(LeaderboardTest, AnEmptyLeaderboardLeavesNoRowsAndWritesNoKey) {
    ScriptedServer& server = scripted();
    server.answer("/v1/login", 200,
                  R"({"player_id":"me","session_ticket":"t","profile":{"display_name":"Me"}})");
    server.answer("/v1/statistics", 200, "{}");
    server.answer("/v1/leaderboard/around", 200,
                  R"({"entries":[{"position":7,"display_name":null,"player_id":"x","value":9},
                                    {"position":8,"display_name":"Me","player_id":"me","value":3}]})");
    open(server.url());
    tap("Leaderboard Button");
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(labels(*rows()[0])[0]->text, "8");
    EXPECT_EQ(labels(*rows()[0])[1]->text, "") << "a player with no name yet";
    EXPECT_EQ(store().getString(keys::DisplayName), "");
    store().setString(keys::DisplayName, "kept");
    store().setInt(keys::DisplayScore, 77);

    server.answer("/v1/leaderboard/around", 200, R"({"entries":[]})");
    tap("Leaderboard Panel/Close");
    tap("Leaderboard Button");
    runner_->step();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(store().getString(keys::DisplayName), "kept");
    EXPECT_EQ(store().getInt(keys::DisplayScore), 77);
    EXPECT_FALSE(shown("Error Popup"));
}

TEST_F(LeaderboardTest, WithoutALogInNoRowIsThePlayersEvenOneWithNoId) {
    ScriptedServer& server = scripted();
    server.answer("/v1/login", 503, R"({"error":{"code":"store_down","message":"try later"}})");
    server.answer("/v1/statistics", 401, R"({"error":{"code":"unauthorized","message":"log in first"}})");
    server.answer("/v1/leaderboard/around", 200,
                  R"({"entries":[{"position":0,"display_name":"X","player_id":"","value":1}]})");
    open(server.url());
    tap("Error Popup/Close");
    tap("Leaderboard Button");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(labels(*rows()[0])[1]->color.r, 1.f) << "not cyan";
}

// Whatever comes back instead of an answer, the one error handler takes it: the popup shows, the
// logging-in line goes, and the menu still works.
TEST_F(LeaderboardTest, BadAnswersToTheLogInAllGoToTheErrorHandler) {
    using Handler = ScriptedServer::Handler;
    auto fixed = [](int status, std::string body, const char* type = "application/json") -> Handler {
        return [=](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, type);
        };
    };
    const struct {
        const char* name;
        Handler handler;
        double timeout = 30;
    } cases[] = {
        {"garbage", fixed(200, "<html>\x01\xff not json", "text/html")},
        {"truncated",
         [](const httplib::Request&, httplib::Response& res) {
             // Promises 200 bytes, sends 20, hangs up.
             res.set_content_provider(200, "application/json",
                                      [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write(R"({"player_id":"p","se)", 20);
                                          return false;
                                      });
         }},
        {"stalled",
         [](const httplib::Request&, httplib::Response& res) {
             std::this_thread::sleep_for(std::chrono::milliseconds(700));
             res.set_content("{}", "application/json");
         },
         0.5},
        {"500 with a report", fixed(500, R"({"error":{"code":"internal","message":"store down"}})")},
        {"500 as a web page", fixed(500, "<h1>Internal Server Error</h1>", "text/html")},
        {"wrong types", fixed(200, R"({"player_id":5,"session_ticket":["t"]})")},
        {"a name that is not text",
         fixed(200, R"({"player_id":"p","session_ticket":"t","profile":{"display_name":7}})")},
        {"not an object", fixed(200, "[1,2,3]")},
        {"huge", fixed(200, "{\"player_id\":\"" + std::string(3 << 20, 'x') + "\"}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted().on("/v1/login", c.handler);
        timeout_ = c.timeout;
        const auto t0 = std::chrono::steady_clock::now();
        open(scripted().url());
        EXPECT_TRUE(shown("Error Popup"));
        EXPECT_FALSE(shown("Logging In"));
        EXPECT_FALSE(shown("Name Panel"));
        EXPECT_TRUE(manager().loggedInPlayfabId.empty());
        // Handled as the bad answer it is, before the client would have given up waiting.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                  BackendClient::kTimeoutSeconds);
        // The game goes on: the popup closes and the menus open.
        tap("Error Popup/Close");
        tap("Songs Button");
        runner_->step(6);
        EXPECT_EQ(scene().buildIndex(), kSongMenuScene);
    }
    EXPECT_EQ(log_.count(LogLevel::Info, "Error while logging in/creating account!"), int(std::size(cases)));
    EXPECT_EQ(log_.count(LogLevel::Info, "store down"), 1) << "the service's own report is logged";
}

// The service goes away while the menu is open: every later call fails into the popup, nothing
// is retried, and the menu keeps working.
TEST_F(LeaderboardTest, WhenTheServiceDiesMidwayThePopupShowsAndTheGameGoesOn) {
    ScriptedServer& server = scripted();
    server.answer("/v1/login", 200,
                  R"({"player_id":"me","session_ticket":"tk-1234567890","profile":{"display_name":"Me"}})");
    server.answer("/v1/statistics", 200, "{}");
    server.answer("/v1/leaderboard/around", 200,
                  R"({"entries":[{"position":0,"display_name":"Me","player_id":"me","value":1}]})");
    open(server.url());
    tap("Leaderboard Button");
    ASSERT_EQ(rows().size(), 1u);
    tap("Leaderboard Panel/Close");
    EXPECT_FALSE(shown("Error Popup"));

    server.stop();
    tap("Leaderboard Button");
    EXPECT_TRUE(shown("Error Popup"));
    EXPECT_TRUE(shown("Leaderboard Panel")) << "the panel opens at once, whatever the answer";
    EXPECT_EQ(rows().size(), 1u) << "the last rows stay until an answer replaces them";
    for (const auto& line : log_.lines()) {
        EXPECT_EQ(line.text.find("tk-1234567890"), std::string::npos) << "a ticket in the log: " << line.text;
        EXPECT_EQ(line.text.find(deviceId()), std::string::npos) << "the device id in the log: " << line.text;
    }
    tap("Error Popup/Close");
    tap("Leaderboard Panel/Close");
    tap("Melody Button");
    runner_->step(6);
    EXPECT_EQ(scene().buildIndex(), kMelodyMenuScene);
}

}  // namespace
}  // namespace tf::test
