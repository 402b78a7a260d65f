// One contract for both storage engines: every case runs on a SQLite file and on a private
// redis-server, through the same requests the HTTP server and the game's in-process connection
// hand to the service.
#include <algorithm>

#include "service_test_support.h"

namespace tf::server::testing {
namespace {

// Several raw request bodies and Redis keys below spell this name out, so a change here has to be
// made there too.
const std::string kStat = "Velvet-Lark";

// Checks the common error shape; an empty code leaves the code unchecked. The ASSERTs return from
// this helper, not from the calling test, so they protect the field reads here but the test goes
// on after a failure.
void expectError(const Reply& r, int status, const std::string& code = "") {
    EXPECT_EQ(r.status, status) << r.raw;
    ASSERT_TRUE(r.body.is_object()) << r.raw;
    ASSERT_TRUE(r.body.contains("error")) << r.raw;
    EXPECT_TRUE(r.body["error"]["code"].is_string()) << r.raw;
    EXPECT_TRUE(r.body["error"]["message"].is_string()) << r.raw;
    if (!code.empty()) {
        EXPECT_EQ(r.body["error"]["code"], code) << r.raw;
    }
}

struct Player {
    std::string id, ticket;
};

// The parameter picks the engine. GoogleTest makes a new fixture object for each case, so the
// SQLite file, the clock and the service start fresh, while the Redis server is static and shared
// by the cases that use it.
class ServiceContract : public ::testing::TestWithParam<std::string> {
protected:
    static void TearDownTestSuite() { redis_.reset(); }

    void SetUp() override { open(ServiceConfig{}); }

    // Builds the service under test and may be called again to reopen the same store with another
    // config. The old service is dropped first, so two never hold the store together. The clock
    // given here replaces one in the config, which lets a case move time by adding to clock_.
    void open(ServiceConfig config) {
        service_.reset();
        config.clock = [this] { return clock_.load(); };
        // A limit left at its default is turned to 0, so that cases sending many requests are not
        // throttled. A case about limits must therefore pick a rate that differs from the default,
        // or it is switched off here as well.
        if (config.addressRequestsPerSecond == ServiceConfig{}.addressRequestsPerSecond)
            config.addressRequestsPerSecond = 0;
        if (config.ticketRequestsPerSecond == ServiceConfig{}.ticketRequestsPerSecond)
            config.ticketRequestsPerSecond = 0;
        if (GetParam() == "redis") {
            if (!redis_) redis_ = std::make_unique<RedisServer>();
            // The server outlives the case, so the data of the case before must go. SetUp makes
            // the first open(), and later calls in the same case skip this and find their accounts
            // again.
            if (!service_opened_) redis_->command("FLUSHALL");
            service_ = std::make_unique<Service>(openStorage(redis_->address()), config);
        } else {
            service_ =
                std::make_unique<Service>(openStorage("sqlite:" + dir_.file("service.sqlite")), config);
        }
        service_opened_ = true;
    }

    Reply post(const std::string& path, const json& body, const std::string& ticket = "") {
        return call(*service_, "POST", path, body.dump(), ticket);
    }
    Reply login(int n, bool create = true) {
        return post("/v1/login",
                    {{"custom_id", customId(n)}, {"create_account", create}, {"include_profile", true}});
    }
    // Creates account n on first use. A second call with the same n gives the same id with a new
    // ticket, which is how cases log a player back in.
    Player player(int n) {
        Reply r = login(n);
        EXPECT_EQ(r.status, 200) << r.raw;
        return {r.body.value("player_id", ""), r.body.value("session_ticket", "")};
    }
    Reply submit(const Player& p, json value, const std::string& stat = kStat) {
        return post("/v1/statistics", {{"statistics", json::array({{{"name", stat}, {"value", value}}})}},
                    p.ticket);
    }
    Reply name(const Player& p, const json& n) {
        return post("/v1/display-name", {{"display_name", n}}, p.ticket);
    }
    // A query passed in replaces the default whole: {} sends no statistic at all, and a test that
    // sets max has to name the statistic again.
    Reply around(const Player& p, std::multimap<std::string, std::string> q = {{"statistic", kStat}}) {
        return call(*service_, "GET", "/v1/leaderboard/around", "", p.ticket, std::move(q));
    }
    // Returns the player ids of the window in order and checks on the way that positions rise by
    // one. It also leaves the first position in firstPosition_ for the caller; an empty window
    // leaves the older value there.
    std::vector<std::string> aroundIds(const Player& p, int max) {
        Reply r = around(p, {{"statistic", kStat}, {"max", std::to_string(max)}});
        EXPECT_EQ(r.status, 200) << r.raw;
        std::vector<std::string> ids;
        // -1 stands for "no entry seen yet", so the first position is accepted as it comes and the
        // following ones are checked against it.
        std::int64_t expectPosition = -1;
        for (const auto& e : r.body["entries"]) {
            if (expectPosition >= 0) {
                EXPECT_EQ(e["position"].get<std::int64_t>(), expectPosition) << r.raw;
            }
            expectPosition = e["position"].get<std::int64_t>() + 1;
            ids.push_back(e["player_id"]);
        }
        if (!r.body["entries"].empty()) firstPosition_ = r.body["entries"][0]["position"];
        return ids;
    }

    static inline std::unique_ptr<RedisServer> redis_;
    // Members are destroyed in reverse order, so service_ goes before the clock its callback reads
    // and before the directory that holds its SQLite file.
    TempDir dir_;
    // Starts at the real time: Redis tidies sessions away by its own clock (EXPIREAT).
    std::atomic<std::int64_t> clock_{
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()};
    std::unique_ptr<Service> service_;
    bool service_opened_ = false;  // a second open() keeps the store
    std::int64_t firstPosition_ = -1;
};

TEST_P(ServiceContract, LogInCreatesTheAccountOnceAndGivesEachLogInItsOwnTicket) {
    Reply first = login(1);
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_TRUE(first.body["created"].get<bool>());
    EXPECT_TRUE(first.body["profile"]["display_name"].is_null());
    std::string ticket = first.body["session_ticket"];
    EXPECT_EQ(ticket.size(), 64u);

    Reply again = login(1);
    ASSERT_EQ(again.status, 200);
    EXPECT_FALSE(again.body["created"].get<bool>());
    EXPECT_EQ(again.body["player_id"], first.body["player_id"]);
    EXPECT_NE(again.body["session_ticket"], ticket);
    EXPECT_NE(login(2).body["player_id"], first.body["player_id"]);

    // Both tickets stay good.
    for (const std::string& t : {ticket, again.body["session_ticket"].get<std::string>()})
        EXPECT_EQ(submit({"", t}, 5).status, 200);

    // Both optional fields are left out here: an account that exists can still log in, and the
    // profile is absent, not null.
    Reply bare = post("/v1/login", {{"custom_id", customId(1)}});
    EXPECT_EQ(bare.status, 200);
    EXPECT_FALSE(bare.body.contains("profile"));
    // An unknown device that does not ask for an account gets 404, so a plain login cannot create
    // one by accident.
    expectError(login(3, false), 404, "account_not_found");
}

TEST_P(ServiceContract, TheNameIsKeptTrimmedAndComesBackWithTheProfileAndTheBoard) {
    Player p = player(1);
    Reply r = name(p, "  Zoë  ");
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["display_name"], "Zoë");
    EXPECT_EQ(login(1).body["profile"]["display_name"], "Zoë");
    ASSERT_EQ(submit(p, 12).status, 200);
    Reply board = around(p);
    ASSERT_EQ(board.body["entries"].size(), 1u);
    EXPECT_EQ(board.body["entries"][0]["display_name"], "Zoë");
    EXPECT_EQ(board.body["entries"][0]["value"], 12);
    // Positions count from 0.
    EXPECT_EQ(board.body["entries"][0]["position"], 0);
    ASSERT_EQ(name(p, "Çağrı").status, 200);
    EXPECT_EQ(around(p).body["entries"][0]["display_name"], "Çağrı");

    // A new name keeps the player's place among equal values, and a name with the board's own
    // separators in it comes back whole.
    Player later = player(2);
    ASSERT_EQ(submit(later, 12).status, 200);
    ASSERT_EQ(name(later, "b:0:c").status, 200);
    ASSERT_EQ(name(p, "Zoë: 99").status, 200);
    Reply both = around(later);
    ASSERT_EQ(both.body["entries"].size(), 2u) << both.raw;
    // p reached 12 before the other player did, and both were renamed afterwards, p last. If a
    // rename counted as reaching the value anew, p would now be second.
    EXPECT_EQ(both.body["entries"][0]["player_id"], p.id);
    EXPECT_EQ(both.body["entries"][0]["display_name"], "Zoë: 99");
    EXPECT_EQ(both.body["entries"][0]["value"], 12);
    EXPECT_EQ(both.body["entries"][1]["display_name"], "b:0:c");
}

TEST_P(ServiceContract, AStatisticAddedLaterShowsNamesSetBeforeIt) {
    // The name is set while the service does not yet list Night-Owl, so it cannot have been
    // written to that board; the first value sent there has to bring it along from the account.
    Player p = player(1);
    ASSERT_EQ(name(p, "Early Bird").status, 200);
    ServiceConfig both;
    both.statistics = {kStat, "Night-Owl"};
    open(both);  // the same store, a longer list
    // Logs in again on the reopened service; the id is the same because the store was kept.
    p = player(1);
    ASSERT_EQ(submit(p, 5, "Night-Owl").status, 200);
    Reply board = around(p, {{"statistic", "Night-Owl"}});
    ASSERT_EQ(board.body["entries"].size(), 1u) << board.raw;
    EXPECT_EQ(board.body["entries"][0]["display_name"], "Early Bird");
}

// The whole board order, then every window any player can ask for, checked against it.
TEST_P(ServiceContract, BoardOrdersByValueThenByWhoReachedItFirstAndCentresOnTheCaller) {
    // Sends a fixed list of values, writes down the order they must give, and compares the answer
    // for each of the nine players and seven window sizes with a slice of that order.
    std::vector<Player> p;
    for (int i = 0; i < 9; ++i) p.push_back(player(i));
    // Reach order of the 80s: p1, p2, p4. p4 sending 80 again and p2 sending less change nothing.
    const std::vector<std::pair<int, int>> sends = {{1, 80}, {0, 50}, {2, 80}, {3, 20},
                                                    {4, 70}, {4, 80}, {5, 10}, {6, 0},
                                                    {4, 80}, {2, 60}, {7, 20}, {8, 2147483647}};
    for (auto [who, value] : sends) ASSERT_EQ(submit(p[static_cast<size_t>(who)], value).status, 200);
    // 2147483647 leads, then the three 80s in reach order 1, 2, 4, then 50. Of the two 20s, player
    // 3 came before player 7, and 10 and 0 close the list. Player 4 first sent 70, but what counts
    // for the tie is when 80 was reached, which was after player 2.
    const std::vector<int> board = {8, 1, 2, 4, 0, 3, 7, 5, 6};

    for (int who = 0; who < 9; ++who) {
        // The index in the expected order is the rank, counted from 0 as the service does.
        auto rank = std::find(board.begin(), board.end(), who) - board.begin();
        for (int max : {1, 2, 3, 4, 9, 10, 100}) {
            auto start = aroundWindowStart(rank, 9, max);
            std::vector<std::string> want;
            // The slice stops at the ninth player, so the sizes 10 and 100 expect nine ids at
            // most.
            for (auto i = start; i < std::min<std::int64_t>(9, start + max); ++i)
                want.push_back(p[static_cast<size_t>(board[static_cast<size_t>(i)])].id);
            EXPECT_EQ(aroundIds(p[static_cast<size_t>(who)], max), want)
                << "player " << who << " max " << max;
            // This has to follow the aroundIds() call above, which sets firstPosition_ for this
            // very window.
            EXPECT_EQ(firstPosition_, start) << "player " << who << " max " << max;
        }
    }
    // Raising a value puts the player after those who reached it earlier.
    ASSERT_EQ(submit(p[3], 80).status, 200);
    // The order is now 8, 1, 2, 4, 3, 0, 7, 5, 6: player 3 went from 20 to 80 and stands at index
    // 4, behind the three who had 80 already.
    EXPECT_EQ(aroundIds(p[8], 9)[4], p[3].id);
    // A window of one holds just the caller, here with the largest value a statistic may have.
    Reply top = around(p[8], {{"statistic", kStat}, {"max", "1"}});
    EXPECT_EQ(top.body["entries"][0]["value"], 2147483647);
}

// What anyone may read: the top of the board in board order, with no ticket and no player ids.
TEST_P(ServiceContract, ThePublicBoardIsTheTopInBoardOrderForAnyoneAndIsKeptForAFewSeconds) {
    std::vector<Player> p;
    for (int i = 0; i < 5; ++i) p.push_back(player(i));
    ASSERT_EQ(name(p[1], "Quick Fox").status, 200);
    // Player 1 moves from 80 to 90 and leads, which leaves 80 to player 2. Player 4 sends nothing
    // yet, so the board has four entries for five accounts.
    for (auto [who, value] : std::vector<std::pair<int, int>>{{1, 80}, {0, 50}, {2, 80}, {3, 20}, {1, 90}})
        ASSERT_EQ(submit(p[static_cast<size_t>(who)], value).status, 200);
    auto publicTop = [&](std::multimap<std::string, std::string> q) {
        return call(*service_, "GET", "/v1/public/leaderboard", "", "", std::move(q));
    };
    Reply all = publicTop({});
    ASSERT_EQ(all.status, 200) << all.raw;
    // Comparing the whole body, not single fields, is what proves that no player id or other extra
    // field gets out. A player without a name shows as null.
    EXPECT_EQ(all.body, json::parse(R"({"statistic": ")" + std::string(kStat) + R"(", "entries": [
        {"position": 0, "display_name": "Quick Fox", "value": 90},
        {"position": 1, "display_name": null, "value": 80},
        {"position": 2, "display_name": null, "value": 50},
        {"position": 3, "display_name": null, "value": 20}]})"));
    Reply two = publicTop({{"statistic", kStat}, {"top", "2"}});
    ASSERT_EQ(two.body["entries"].size(), 2u) << two.raw;
    EXPECT_EQ(two.body["entries"][1]["value"], 80);

    // The range of top is 1 to 100. Text with a number at its start, such as "2x", and an empty
    // value are refused, not read as 2 or as the default.
    for (const char* bad : {"0", "101", "-1", "2x", ""})
        expectError(publicTop({{"top", bad}}), 400, "invalid_request");
    expectError(publicTop({{"statistic", "Nobody-Knows"}}), 400, "invalid_request");
    // The path exists but takes no POST, so the answer is 405 and not 404.
    expectError(call(*service_, "POST", "/v1/public/leaderboard", "{}"), 405, "method_not_allowed");

    // A new best shows once the kept copy is a few seconds old, not before.
    ASSERT_EQ(submit(p[4], 1000).status, 200);
    // The clock has not moved since the first read, so the kept copy still answers with 90. Five
    // seconds later it must have run out, and the new 1000 leads.
    EXPECT_EQ(publicTop({}).body["entries"][0]["value"], 90);
    clock_ += 5;
    EXPECT_EQ(publicTop({}).body["entries"][0]["value"], 1000);
}

TEST_P(ServiceContract, ThePublicPageFindsPlayersByNameAndShowsEveryNameAsText) {
    std::vector<Player> p;
    for (int i = 0; i < 4; ++i) p.push_back(player(i));
    ASSERT_EQ(name(p[0], "<b>Bold</b> & \"Co\"").status, 200);
    ASSERT_EQ(name(p[1], "Early Bird").status, 200);
    ASSERT_EQ(name(p[2], "Old Name").status, 200);
    // The second name replaces the first, so a later search for "Old Name" must find nobody: a
    // search that still held replaced names would fail here.
    ASSERT_EQ(name(p[2], "New Name").status, 200);
    ASSERT_EQ(name(p[3], "Never Played").status, 200);
    // The values 100, 99 and 98 go to players 0 to 2. Player 3 has a name but no value, which is
    // the case of a player found by name who has no place.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(submit(p[static_cast<size_t>(i)], 100 - i).status, 200);
    // Goes to handle() directly because the answer is HTML and its content type is checked too. An
    // empty search leaves the name parameter out of the query.
    auto page = [&](const std::string& searched) {
        std::multimap<std::string, std::string> q;
        if (!searched.empty()) q.emplace("name", searched);
        ServiceResponse out = service_->handle({"GET", "/", q, "", "", "127.0.0.1"});
        EXPECT_EQ(out.status, 200);
        EXPECT_EQ(out.contentType, "text/html; charset=utf-8");
        return out.body;
    };
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    std::string top = page("");
    EXPECT_EQ(count(top, "</li>"), 3u);
    // The name must arrive with its markup escaped; the next check makes sure the raw form is not
    // there as well.
    EXPECT_NE(top.find("&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;Co&quot;"), std::string::npos);
    EXPECT_EQ(top.find("<b>Bold"), std::string::npos);

    struct Search {
        std::string name;
        size_t rows;              // rows shown above the top-of-board panel
        std::string highlighted;  // the row marked as the player's, "" for none
        const char* says;         // a line the page must show, or nullptr
    };
    // Searches ignore letter case. Those that find a ranked player show all three entries, since
    // the board is that short; the others show no rows but a line that says why.
    for (const Search& s : std::vector<Search>{
             {"early bird", 3, "Early Bird", nullptr},
             {"EARLY BIRD", 3, "Early Bird", nullptr},
             {"New Name", 3, "New Name", nullptr},
             {"Old Name", 0, "", "No player has that name."},
             {"Never Played", 0, "", "This player has no place on the board yet."},
             {"<script>x</script>", 0, "", "No player has that name."},
         }) {
        std::string html = page(s.name);
        // The heading parts the page: what stands before it belongs to the search. Without the
        // cut, the three rows of the top list would be counted too.
        const size_t topAt = html.find("<h1>Top players</h1>");
        ASSERT_NE(topAt, std::string::npos) << s.name;
        std::string found = html.substr(0, topAt);
        EXPECT_EQ(count(found, "</li>"), s.rows) << s.name;
        if (!s.highlighted.empty()) {
            const size_t me = found.find("<li class=\"me\">");
            ASSERT_NE(me, std::string::npos) << s.name;
            // The wanted name must sit at the same offset as the first name after the marked row
            // begins. Finding it somewhere later would mean that another player's row was marked.
            EXPECT_EQ(found.find("<span class=\"name\">" + s.highlighted + "</span>", me),
                      found.find("<span class=\"name\">", me))
                << s.name;
        }
        if (s.says) {
            EXPECT_NE(found.find(s.says), std::string::npos) << s.name;
        }
        // Checked over the whole page, since a search text repeated anywhere in it must be escaped
        // like a stored name.
        EXPECT_EQ(html.find("<script>"), std::string::npos) << s.name;
    }
}

TEST_P(ServiceContract, WithoutMaxTheWindowHoldsTenCentredOnTheCaller) {
    std::vector<Player> p;
    // The values fall from 1000 to 987, so player i stands at position i, and with 14 players the
    // window around position 7 does not touch either end.
    for (int i = 0; i < 14; ++i) {
        p.push_back(player(i));
        ASSERT_EQ(submit(p.back(), 1000 - i).status, 200);
    }
    Reply r = around(p[7]);
    ASSERT_EQ(r.body["entries"].size(), 10u) << r.raw;
    EXPECT_EQ(r.body["entries"][0]["position"], 2);  // 7 - 10 / 2
    // The window covers positions 2 to 11, so the caller at position 7 is at index 5, with five
    // entries above and four below.
    EXPECT_EQ(r.body["entries"][5]["player_id"], p[7].id);
}

TEST_P(ServiceContract, APlayerWithNoValueSeesTheBottomOfTheBoard) {
    // This player never sends a value. On an empty board that is still a normal answer with an
    // empty list, not null and not an error.
    Player lonely = player(1);
    Reply empty = around(lonely);
    ASSERT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body["entries"].is_array() && empty.body["entries"].empty()) << empty.raw;

    std::vector<Player> p;
    for (int i = 2; i < 8; ++i) {
        p.push_back(player(i));
        ASSERT_EQ(submit(p.back(), 100 - i).status, 200);
    }
    // Six players have the values 98 down to 93 at positions 0 to 5. Without a rank to centre on,
    // a window of 4 takes the last four, so it starts at 6 - 4 = 2 and ends with the player who
    // has 93.
    Reply bottom = around(lonely, {{"statistic", kStat}, {"max", "4"}});
    ASSERT_EQ(bottom.body["entries"].size(), 4u) << bottom.raw;
    EXPECT_EQ(bottom.body["entries"][0]["position"], 2);
    EXPECT_EQ(bottom.body["entries"][3]["player_id"], p.back().id);
}

TEST_P(ServiceContract, TicketsThatAreMissingForgedOrUnusedForADayAreRefused) {
    Player p = player(1);
    // It has the length of a real ticket, so it is refused because it is unknown and not because
    // of its shape. The list below adds no header at all, a ticket one character short, one too
    // long, another scheme, and a ticket without a scheme.
    std::string forged(64, 'a');
    for (const std::string& header : {std::string(""), "Bearer " + forged, "Bearer " + p.ticket.substr(0, 63),
                                      "Basic " + p.ticket, "Bearer " + p.ticket + "0", p.ticket}) {
        ServiceRequest r{"GET", "/v1/leaderboard/around", {{"statistic", kStat}}, header, "", "127.0.0.1"};
        ServiceResponse out = service_->handle(r);
        expectError(toReply(out.status, out.body), 401);
        // A bad ticket is told so before a bad query.
        r.query = {{"statistic", "Nope"}, {"max", "0"}};
        out = service_->handle(r);
        expectError(toReply(out.status, out.body), 401);
    }
    // The scheme word is matched without regard to case.
    ServiceRequest lower{
        "GET", "/v1/leaderboard/around", {{"statistic", kStat}}, "bearer " + p.ticket, "", "127.0.0.1"};
    EXPECT_EQ(service_->handle(lower).status, 200);

    // Use within the day keeps the ticket alive; a day and a second unused ends it.
    clock_ += 23 * 3600;
    EXPECT_EQ(around(p).status, 200);
    clock_ += 23 * 3600;
    EXPECT_EQ(around(p).status, 200);
    clock_ += 24 * 3600 + 1;
    expectError(around(p), 401, "session_expired");
    expectError(submit(p, 3), 401);
    // Expiry ends the session, not the account: a new login returns the same player id with a
    // ticket that works.
    Player back = player(1);
    EXPECT_EQ(back.id, p.id);
    EXPECT_EQ(around(back).status, 200);
}

TEST_P(ServiceContract, StatisticUpdatesOutsideTheRulesAreRefused) {
    Player p = player(1);
    // The values are spliced in as text because some of them, such as 1e400 or 0x10, could not
    // pass through a json object unchanged. 5.0 is refused although it is whole, and 2147483648 is
    // one above the limit. 18446744073709551615 fits an unsigned 64-bit integer, so it must be
    // compared before any conversion to a signed type, where it would turn into -1.
    for (const char* v : {"-1", "2147483648", "1.5", "5.0", "\"12\"", "null", "true", "[1]", "1e400",
                          "-1e400", "18446744073709551615", "99999999999999999999999999", "-0.0", "0x10"}) {
        std::string body = std::string(R"({"statistics": [{"name": "Velvet-Lark", "value": )") + v + "}]}";
        expectError(call(*service_, "POST", "/v1/statistics", body, p.ticket), 400);
    }
    expectError(submit(p, 5, "Other-Stat"), 400, "unknown_statistic");
    for (const char* body :
         {R"({"statistics": []})", R"({"statistics": {}})", R"({"statistics": [{"name": "Velvet-Lark"}]})",
          R"({"statistics": [5]})", R"({})", R"([])", R"({"statistics": [{"name": 5, "value": 1}]})"})
        expectError(call(*service_, "POST", "/v1/statistics", body, p.ticket), 400);
    // None of the refused updates may have left an entry. The two values sent next, 0 and
    // 2147483647, are the ends of the allowed range.
    EXPECT_EQ(around(p).body["entries"].size(), 0u);
    EXPECT_EQ(submit(p, 0).status, 200);
    EXPECT_EQ(submit(p, 2147483647).status, 200);
    expectError(around(p, {{"statistic", "Nope"}}), 400, "unknown_statistic");
    // With no statistic in the query there is no default to fall back on.
    expectError(around(p, {}), 400);
    for (const char* m : {"0", "101", "-1", "abc", "", "1e2", "99999999999"})
        expectError(around(p, {{"statistic", kStat}, {"max", m}}), 400);
}

TEST_P(ServiceContract, DisplayNamesOutsideTheRulesAreRefusedWithAReadableMessage) {
    Player p = player(1);
    // Names just outside the length limits, with control characters, made of blanks alone, with
    // bytes that are not valid UTF-8, and one too large for a request body. The limits are 3 and
    // 25 characters, as the last two names of this case are accepted.
    const std::string refused[] = {"ab",
                                   std::string(26, 'x'),
                                   "Bob\x01",
                                   "Bob\n",
                                   "     ",
                                   "\xE2\x80\x83\xE2\x80\x83",
                                   "Bo\xC3",
                                   "Bo\xC0\xAFx",
                                   "\xED\xA0\x80xyz",
                                   std::string(1 << 20, 'n'),
                                   ""};
    for (const auto& n : refused) {
        // Invalid UTF-8 goes in raw, as a client could send it.
        std::string raw = "{\"display_name\":\"";
        // The body is put together by hand because json::dump() throws on invalid UTF-8. Quotes,
        // backslashes and control characters are still escaped, so the body stays JSON and the
        // name itself is what gets refused.
        for (char c : n) {
            if (c == '"' || c == '\\') raw += '\\';
            // Where char is signed, bytes from 0x80 up are negative and would pass as control
            // characters without the cast; they have to go out raw.
            if (static_cast<unsigned char>(c) < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                raw += esc;
            } else {
                raw += c;
            }
        }
        raw += "\"}";
        Reply refusal = call(*service_, "POST", "/v1/display-name", raw, p.ticket);
        // The size of a body is judged before its content, so a name of a megabyte gets 413 and no
        // message about names.
        if (raw.size() > kMaxBodyBytes) {
            expectError(refusal, 413);
            continue;
        }
        expectError(refusal, 400);
        std::string message = refusal.body["error"]["message"];
        EXPECT_GE(message.size(), 10u) << message;
        // A brace would be a sign of raw JSON or an unfilled placeholder in a text meant for
        // people.
        EXPECT_EQ(message.find('{'), std::string::npos) << message;
    }
    expectError(name(p, 42), 400);
    // After all these refusals the account still has no name, so none of them was stored, not even
    // in part.
    EXPECT_TRUE(login(1).body["profile"]["display_name"].is_null());

    // SQL in a name is only text.
    const std::string sql = "x'); DROP TABLE x;--";
    Reply ok = name(p, sql);
    ASSERT_EQ(ok.status, 200) << ok.raw;
    EXPECT_EQ(login(1).body["profile"]["display_name"], sql);
    ASSERT_EQ(submit(p, 9).status, 200);
    EXPECT_EQ(around(p).body["entries"][0]["display_name"], sql);
    EXPECT_EQ(name(p, std::string(25, 'y')).status, 200);
    EXPECT_EQ(name(p, "abc").status, 200);
}

TEST_P(ServiceContract, CustomIdsOutsideTheRulesAreRefused) {
    // Lengths 15 and 101 lie one outside the limits of 16 and 100, which are accepted further
    // down. A number and null are refused, not turned into text.
    for (const json& id :
         {json(std::string(15, 'a')), json(std::string(101, 'a')), json("device id with spaces!"),
          json("device-ä-000000000"), json(12345678901234567LL), json(nullptr)})
        expectError(post("/v1/login", {{"custom_id", id}, {"create_account", true}}), 400);
    expectError(post("/v1/login", {{"custom_id", customId(1)}, {"create_account", "yes"}}), 400);
    for (const std::string& id :
         {std::string(16, 'a'), std::string(100, 'Z'), std::string("AZaz09_-AZaz09_-")})
        EXPECT_EQ(post("/v1/login", {{"custom_id", id}, {"create_account", true}}).status, 200) << id;
}

// Each request of the wrong shape is told which field is wrong and how, in the service's own words.
TEST_P(ServiceContract, RequestsOfTheWrongShapeAreToldWhichFieldIsWrong) {
    Player p = player(1);
    // The exact words are part of the contract here, so a changed message in the service needs its
    // row changed too. Each row breaks one rule, which leaves no doubt about which check answers.
    // The login with an unknown device also shows that create_account counts as false when it is
    // left out.
    const struct {
        const char* path;
        const char* body;
        const char* code;
        const char* message;
    } cases[] = {
        {"/v1/login", R"({"create_account": true})", "invalid_request", "custom_id must be a string."},
        {"/v1/login", R"({"custom_id": 5})", "invalid_request", "custom_id must be a string."},
        {"/v1/login", R"({"custom_id": "short"})", "invalid_custom_id",
         "custom_id must be 16 to 100 letters, digits, '_' or '-'."},
        {"/v1/login", R"({"custom_id": "device-000000000001-test", "create_account": "yes"})",
         "invalid_request", "create_account must be true or false."},
        {"/v1/login", R"({"custom_id": "device-000000000001-test", "include_profile": null})",
         "invalid_request", "include_profile must be true or false."},
        {"/v1/login", R"({"custom_id": "device-000000009999-test"})", "account_not_found",
         "There is no account for this device."},
        {"/v1/login", "[1]", "invalid_json", "The request must be a JSON object."},
        {"/v1/login", "{", "invalid_json", "The request is not valid JSON."},
        {"/v1/display-name", R"({"name": "Bob"})", "invalid_request", "display_name must be a string."},
        {"/v1/display-name", R"({"display_name": ["Bob"]})", "invalid_request",
         "display_name must be a string."},
        {"/v1/statistics", R"({})", "invalid_request", "statistics must be a list of 1 to 10 updates."},
        {"/v1/statistics", R"({"statistics": {"name": "Velvet-Lark", "value": 1}})", "invalid_request",
         "statistics must be a list of 1 to 10 updates."},
        {"/v1/statistics", R"({"statistics": [5]})", "invalid_request",
         "Each statistic update must be an object."},
        {"/v1/statistics", R"({"statistics": [{"value": 1}]})", "invalid_request", "name must be a string."},
        {"/v1/statistics", R"({"statistics": [{"name": "Other-Stat", "value": 1}]})", "unknown_statistic",
         "There is no statistic of that name."},
        {"/v1/statistics", R"({"statistics": [{"name": "Velvet-Lark"}]})", "invalid_value",
         "A statistic value must be a whole number."},
        {"/v1/statistics", R"({"statistics": [{"name": "Velvet-Lark", "value": 1.5}]})", "invalid_value",
         "A statistic value must be a whole number."},
        {"/v1/statistics", R"({"statistics": [{"name": "Velvet-Lark", "value": 18446744073709551615}]})",
         "invalid_value", "A statistic value must be between 0 and 2147483647."},
        {"/v1/statistics", R"({"statistics": [{"name": "Velvet-Lark", "value": -1}]})", "invalid_value",
         "A statistic value must be between 0 and 2147483647."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        Reply r = call(*service_, "POST", c.path, c.body, p.ticket);
        // Both sides would be plain char pointers, so one is made a std::string to compare the
        // text and not the addresses.
        expectError(r, c.code == std::string("account_not_found") ? 404 : 400, c.code);
        // expectError() may have failed and returned while this loop goes on, so the body is
        // tested again before its fields are read.
        if (r.body.is_object()) {
            EXPECT_EQ(r.body["error"].value("message", ""), c.message);
        }
    }
    // A refused update leaves the board as it was, even when an earlier one in the list was fine.
    expectError(
        call(*service_, "POST", "/v1/statistics",
             R"({"statistics": [{"name": "Velvet-Lark", "value": 7}, {"name": "Velvet-Lark"}]})", p.ticket),
        400, "invalid_value");
    // The first update, with the value 7, was fine by itself. The empty board shows that the list
    // is checked whole before anything is written.
    EXPECT_EQ(around(p).body["entries"].size(), 0u);
}

TEST_P(ServiceContract, HouseAdvertsFillTheAndroidUnitsUntilTheFillRateSaysNo) {
    // The advert route is called without a ticket, and both units must return a complete creative.
    for (const char* unit : {"tilefall-house-banner-1", "tilefall-house-fullscreen-1"}) {
        Reply r = call(*service_, "GET", std::string("/v1/ads/") + unit);
        ASSERT_EQ(r.status, 200) << r.raw;
        const json& c = r.body["creative"];
        EXPECT_TRUE(c["id"].is_string() && c["title"].is_string() && c["text"].is_string()) << r.raw;
        EXPECT_TRUE(c["target"].is_number_integer()) << r.raw;
        const std::string kind = c["kind"];
        EXPECT_TRUE(kind == "song" || kind == "instrument" || kind == "melody" || kind == "look") << kind;
    }
    // An unknown unit and a known one with more path behind it both give 404, so the unit name has
    // to match whole.
    for (const char* unit : {"tilefall-house-banner-2", "nope", "tilefall-house-banner-1/x"})
        expectError(call(*service_, "GET", std::string("/v1/ads/") + unit), 404);
    // At a rate of 0 no request is filled, which makes the refusal certain. It is 204 with an
    // empty body, not an error.
    service_->setAdFillRate(0);
    Reply none = call(*service_, "GET", "/v1/ads/tilefall-house-fullscreen-1");
    EXPECT_EQ(none.status, 204);
    EXPECT_TRUE(none.raw.empty());
}

TEST_P(ServiceContract, EachTicketAndEachAddressHasItsOwnRateLimit) {
    ServiceConfig c;
    // At 0.001 per second one request takes 1000 seconds to come back, so within this case the
    // bursts of 3 and 10 are all there is.
    c.ticketRequestsPerSecond = 0.001;
    c.ticketBurst = 3;
    c.addressRequestsPerSecond = 0.001;
    c.addressBurst = 10;
    open(c);
    Player a = player(1), b = player(2);  // 2 of the address's 10
    for (int i = 0; i < 3; ++i) EXPECT_EQ(around(a).status, 200);
    // The refused request still counts for the address: two logins, three reads and this one make
    // 6. If refusals were free, the address would have requests left when the health check comes,
    // and that check would not get 429.
    expectError(around(a), 429, "rate_limited");
    EXPECT_EQ(around(b).status, 200);  // 7 so far
    EXPECT_EQ(around(b).status, 200);
    EXPECT_EQ(around(b).status, 200);
    expectError(around(b), 429);  // the address's tenth and last
    expectError(call(*service_, "GET", "/v1/health"), 429);
    // Another address has its own allowance and is not held back by the one that is used up.
    EXPECT_EQ(call(*service_, "GET", "/v1/health", "", "", {}, "10.0.0.2").status, 200);
}

TEST_P(ServiceContract, HealthAndUnknownRoutes) {
    Reply h = call(*service_, "GET", "/v1/health");
    EXPECT_EQ(h.status, 200);
    EXPECT_EQ(h.body, json({{"ok", true}}));
    expectError(call(*service_, "GET", "/v1/nothing"), 404);
    // A known path with the wrong method gives 405, an unknown path 404.
    expectError(call(*service_, "GET", "/v1/login"), 405);
    // One byte above the limit. The blanks are not valid JSON either, so 413 also shows that the
    // size is checked before the body is parsed.
    expectError(call(*service_, "POST", "/v1/login", std::string(kMaxBodyBytes + 1, ' ')), 413);
}

// What only the Redis engine has: a store that can go away under a running service, and replicas.
TEST(RedisEngine, AStoreThatIsDownAnswers503AndTheServiceRecoversWhenItIsBack) {
    // This case pauses and kills its server, so it starts one of its own and leaves the shared one
    // of the contract cases alone.
    RedisServer redis;
    ServiceConfig c;
    c.addressRequestsPerSecond = 0;
    Service service(openStorage(redis.address()), c);
    Reply in = call(service, "POST", "/v1/login",
                    R"({"custom_id": "device-0000000000-down", "create_account": true})");
    ASSERT_EQ(in.status, 200);
    std::string ticket = in.body["session_ticket"];
    ASSERT_TRUE(redis.pause());
    auto t0 = std::chrono::steady_clock::now();
    // The health check asks the store, so it reports a store that does not answer. The time limit
    // below makes sure that a silent store ends in an error soon and does not hold the caller.
    expectError(call(service, "GET", "/v1/health"), 503, "store_unavailable");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
    redis.resume();
    // The same Service object works again after the pause; nothing is reopened.
    EXPECT_EQ(call(service, "GET", "/v1/health").status, 200);
    redis.kill();
    expectError(call(service, "GET", "/v1/leaderboard/around", "", ticket, {{"statistic", kStat}}), 503);
    expectError(call(service, "POST", "/v1/login", R"({"custom_id": "device-0000000000-down"})"), 503);
    // With no server to reach, opening fails with an exception and gives no storage that would
    // fail later.
    EXPECT_THROW(openStorage(redis.address()), StorageUnavailable);
}

// Members written before a member carried its value and name ("<15 digits>:<player id>") still
// read right, and the player's next value moves them to the present form.
TEST(RedisEngine, ABoardOfTheEarlierMemberLayoutStillReads) {
    RedisServer redis;
    ServiceConfig c;
    c.addressRequestsPerSecond = 0;
    c.ticketRequestsPerSecond = 0;
    Service service(openStorage(redis.address()), c);
    Reply in = call(service, "POST", "/v1/login",
                    R"({"custom_id": "device-0000000000-older", "create_account": true})");
    std::string id = in.body["player_id"], ticket = in.body["session_ticket"];
    // The name is set before any value exists, so it is stored with the account and not on the
    // board. The old member written below carries no name, and the read has to fetch it from
    // there.
    ASSERT_EQ(call(service, "POST", "/v1/display-name", R"({"display_name": "Old Timer"})", ticket).status,
              200);
    // Writes one entry by hand, with the value 50 as its score. The hash in the next command holds
    // the same member under the player id, so the two must agree. The braces in the keys are a
    // Redis Cluster hash tag: the part inside alone decides the slot, which keeps both keys
    // together.
    redis.command("ZADD lb:{Velvet-Lark} 50 999999999999990:" + id);
    redis.command("HSET lbm:{Velvet-Lark} " + id + " 999999999999990:" + id);
    auto entry = [&] {
        Reply r = call(service, "GET", "/v1/leaderboard/around", "", ticket, {{"statistic", kStat}});
        EXPECT_EQ(r.status, 200) << r.raw;
        // Exactly one entry also matters after the new value is sent: an old member left beside
        // the new one would show the player twice.
        EXPECT_EQ(r.body["entries"].size(), 1u) << r.raw;
        return r.body["entries"].empty() ? json() : r.body["entries"][0];
    };
    EXPECT_EQ(entry(),
              json({{"position", 0}, {"display_name", "Old Timer"}, {"player_id", id}, {"value", 50}}));
    ASSERT_EQ(call(service, "POST", "/v1/statistics",
                   R"({"statistics": [{"name": "Velvet-Lark", "value": 60}]})", ticket)
                  .status,
              200);
    EXPECT_EQ(entry(),
              json({{"position", 0}, {"display_name", "Old Timer"}, {"player_id", id}, {"value", 60}}));
}

// On a Cluster every script may only touch keys of one hash slot (a one-node cluster refuses
// anything else with CROSSSLOT): every path that runs one, start to end.
TEST(RedisEngine, OnAClusterEveryPathKeepsToOneHashSlot) {
    auto cluster = RedisServer::oneNodeCluster();
    // The service reads this clock through a reference, so it is declared before the service and
    // outlives it.
    std::atomic<std::int64_t> clock{
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()};
    ServiceConfig c;
    c.addressRequestsPerSecond = 0;
    c.ticketRequestsPerSecond = 0;
    c.clock = [&] { return clock.load(); };
    auto service = std::make_unique<Service>(openStorage(cluster->address()), c);
    auto logIn = [&](const std::string& id) {
        Reply in =
            call(*service, "POST", "/v1/login", R"({"custom_id": ")" + id + R"(", "create_account": true})");
        EXPECT_EQ(in.status, 200) << in.raw;
        return std::pair{in.body.value("player_id", ""), in.body.value("session_ticket", "")};
    };
    auto send = [&](const std::string& ticket, const std::string& stat, int value) {
        return call(*service, "POST", "/v1/statistics",
                    json{{"statistics", {{{"name", stat}, {"value", value}}}}}.dump(), ticket);
    };
    auto board = [&](const std::string& ticket, const std::string& stat = kStat) {
        return call(*service, "GET", "/v1/leaderboard/around", "", ticket, {{"statistic", stat}});
    };
    // The calls from here on walk through login, naming, sending values, a rename with an entry on
    // the board, and reading it. A script that touched keys in two slots would turn one of the
    // expected 200s into an error.
    auto [first, t1] = logIn("device-0000000000-first");
    auto [second, t2] = logIn("device-000000000-second");
    ASSERT_EQ(call(*service, "POST", "/v1/display-name", R"({"display_name": "Ada"})", t1).status, 200);
    ASSERT_EQ(send(t1, kStat, 40).status, 200);
    ASSERT_EQ(send(t2, kStat, 40).status, 200);
    ASSERT_EQ(call(*service, "POST", "/v1/display-name", R"({"display_name": "Ada Again"})", t1).status, 200);
    Reply r = board(t2);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_EQ(r.body["entries"].size(), 2u) << r.raw;
    // Both have 40 and the first player sent it earlier. The rename came after the second player's
    // value and must not cost the first place.
    EXPECT_EQ(r.body["entries"][0]["player_id"], first);
    EXPECT_EQ(r.body["entries"][0]["display_name"], "Ada Again");
    EXPECT_TRUE(r.body["entries"][1]["display_name"].is_null());
    EXPECT_EQ(r.body["entries"][1]["player_id"], second);

    c.statistics = {kStat, "Night-Owl"};  // a statistic added later still shows the older name
    service = std::make_unique<Service>(openStorage(cluster->address()), c);
    // The ticket from before still works with the new Service, because the session lives in the
    // store and not in the object.
    ASSERT_EQ(send(t1, "Night-Owl", 3).status, 200);
    r = board(t1, "Night-Owl");
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["entries"][0]["display_name"], "Ada Again") << r.raw;

    // A ticket nobody was given is "unauthorized"; one that ran out is "session_expired", which a
    // client can answer with a new login.
    expectError(board(std::string(64, 'c')), 401, "unauthorized");
    // Just the service's clock moves, not that of Redis, so Redis still holds the session and the
    // service has to see by itself that it is over.
    clock += 25 * 3600;
    expectError(board(t1), 401, "session_expired");
}

// A replica that has fallen behind (here: one cut off from its primary, which answers until the
// service sees it cut off) never decides alone that a ticket is refused: a session it lacks, or
// holds with an older expiry, is asked of the primary. What both refuse stays refused.
TEST(RedisEngine, AReplicaBehindThePrimaryRefusesNoGoodTicketAndAdmitsNoBadOne) {
    // Without the delay at 0 the primary would wait some seconds before it starts the first copy
    // to a new replica.
    RedisServer primary({"--repl-diskless-sync-delay", "0"});
    RedisServer replica({"--replicaof", "127.0.0.1", std::to_string(primary.port())});
    ASSERT_TRUE(replica.waitReplicaLinked());
    std::atomic<std::int64_t> clock{
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()};
    ServiceConfig c;
    c.addressRequestsPerSecond = 0;
    c.ticketRequestsPerSecond = 0;
    c.clock = [&] { return clock.load(); };
    Service service(openStorage(primary.address() + "?replica=127.0.0.1:" + std::to_string(replica.port())),
                    c);
    auto logIn = [&](const std::string& id) {
        Reply in =
            call(service, "POST", "/v1/login", R"({"custom_id": ")" + id + R"(", "create_account": true})");
        EXPECT_EQ(in.status, 200) << in.raw;
        return in.body.value("session_ticket", "");
    };
    auto board = [&](const std::string& ticket) {
        return call(service, "GET", "/v1/leaderboard/around", "", ticket, {{"statistic", kStat}});
    };
    std::string early = logIn("device-0000000000-early");
    ASSERT_EQ(call(service, "POST", "/v1/statistics",
                   R"({"statistics": [{"name": "Velvet-Lark", "value": 7}]})", early)
                  .status,
              200);
    // Copying to the replica takes a moment, so this polls for up to about two seconds until the
    // value shows. Cutting the link earlier could leave the replica without the session and the
    // entry that the later steps need.
    for (int i = 0; i < 200 && board(early).body["entries"].size() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The replica stops following and keeps the data it has at this point; what is written from
    // here on reaches the primary alone.
    replica.command("REPLICAOF NO ONE");

    std::string fresh = logIn("device-0000000000-fresh");  // on the primary only
    Reply r = board(fresh);
    EXPECT_EQ(r.status, 200) << r.raw;
    // The one entry is that of the early player; the fresh one has sent no value.
    EXPECT_EQ(r.body["entries"].size(), 1u) << r.raw;

    clock += 23 * 3600;
    EXPECT_EQ(board(early).status, 200);  // extends the session on the primary only
    clock += 2 * 3600;                    // past the expiry the replica holds
    // It is now hour 25 after the login. The replica still holds the expiry from the first hours,
    // about hour 24, while the read at hour 23 moved the primary's to hour 47, so the primary has
    // to decide.
    r = board(early);
    EXPECT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["entries"].size(), 1u) << r.raw;

    expectError(board(std::string(64, 'b')), 401, "unauthorized");
    // This is hour 73. The early session was last used at hour 25 and ended at hour 49, and the
    // fresh one was not used again after hour 0, so neither server may accept them.
    clock += 48 * 3600;
    expectError(board(early), 401, "session_expired");
    expectError(board(fresh), 401, "session_expired");
}

// The strings serve as test name suffixes, which GoogleTest limits to letters, digits and
// underscores, and as the engine choice in open(). There, anything but "redis" means SQLite, so a
// new engine needs a branch of its own as well as a value here.
INSTANTIATE_TEST_SUITE_P(Engines, ServiceContract, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tf::server::testing
