// The public leaderboard page in a real browser: headless Chromium loads it from a real
// tilefall-server on loopback, and the test reads the page as the browser built and laid it out.
#include <fstream>

#include "headless_browser.h"
#include "score_store.h"
#include "server_process.h"
#include "storage.h"

namespace tf::server::testing {
namespace {

const std::string kStat = "Velvet-Lark";
// Names no form of the game would send (too long for a name a player can set today), as a store
// written by an older or a hostile client might hold them.
const std::string kImageName = "<img src=x onerror=alert(1)>";
// Its alert has a number of its own, so a dialog tells which of the two names ran.
const std::string kScriptName = "<script>alert(2)</script>";

// Builds a new store, server and browser for each test. The boards are filled before the server
// starts, so the page shows them from its first request.
class PublicPageInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        browserBinary_ = HeadlessBrowser::find();
        // Skipping in SetUp also keeps the test body from running, so the server and browser
        // pointers left null here are not used.
        if (browserBinary_.empty()) GTEST_SKIP() << "no Chromium on this machine";
        std::vector<SeedPlayer> players;
        for (int i = 0; i < 14; ++i) {
            char id[17];
            // Sixteen hexadecimal digits and the closing null fill the 17 bytes; player 4 becomes
            // 000000000000A004.
            std::snprintf(id, sizeof id, "%016X", 0xA000 + i);
            std::string name = i == 4 ? kImageName : i == 9 ? kScriptName : "Player " + std::to_string(i);
            if (i == 6) name = "Zoë the Quick Brown Fox";
            // Values run from 1007 for player 0 to 14007 for player 13 without ties, so a higher
            // index stands higher on the board.
            players.push_back({"device-browser-" + std::to_string(100000 + i), id, name, 1000 * (i + 1) + 7});
        }
        openSqliteStorage(dir_.file("board.sqlite"))->seed(kStat, players);
        // The first song's boards, verified as tilefall-verify would: every classic run accepted,
        // and in song mode three players' runs, one of them refused.
        auto scores = openSqliteScoreStore(dir_.file("board.sqlite"));
        // Adding 3 * i, at most 39, to steps of 250 keeps the scores distinct. They run from 0 to
        // 1027, so some are shown with a thousands comma and others without. Players 4 and 9,
        // named like markup, get 1012 and 1027 and lead the board.
        for (size_t i = 0; i < players.size(); ++i)
            scores->add(
                {players[i].playerId, "0", "classic", std::int64_t(250 * (i % 5) + 3 * i), "VEZSUAEAAAA="});
        // The scores are 16000, 18000 and 21000. Player 6 in the middle is the one refused below,
        // so a refused score that still showed would change the order as well as the count.
        for (size_t i : {4, 6, 9})
            scores->add({players[i].playerId, "0", "song", std::int64_t(12000 + 1000 * i), "VEZSUAEAAAA="});
        // Runs until the queue is empty. Classic runs are accepted, and of the song runs those
        // that are not player 6's.
        while (auto job = scores->take("browser-test", 60))
            scores->decide(*job, job->claim.mode == "classic" || job->claim.playerId != players[6].playerId,
                           "refused");
        server_ = std::make_unique<ServerProcess>(std::vector<std::string>{},
                                                  "sqlite:" + dir_.file("board.sqlite"));
        ASSERT_GT(server_->port(), 0) << server_->firstLine();
        browser_ = std::make_unique<HeadlessBrowser>(browserBinary_);
    }

    std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(server_->port()) + path;
    }

    // Each row as the browser shows it: position, name and value, as text.
    json rows(const std::string& list) {
        // The class comes fourth in each row, since the search test finds the player's own row by
        // it. The selector is placed inside single quotes in the script, so it must not contain
        // one.
        return browser_->evaluate(
            "Array.from(document.querySelectorAll('" + list +
            " li')).map(li => [li.querySelector('.pos').textContent, "
            "li.querySelector('.name').textContent, li.querySelector('.value').textContent, "
            "li.className])");
    }

    // How far the page reaches to the right, against the viewport's width.
    void expectFits(int width, const std::string& where) {
        // Both measures are needed: an element clipped by its parent can reach past the viewport
        // without widening scrollWidth.
        json widest = browser_->evaluate(
            "Math.max(document.documentElement.scrollWidth, "
            "...Array.from(document.querySelectorAll('*')).map(e => "
            "Math.ceil(e.getBoundingClientRect().right)))");
        EXPECT_LE(widest.get<int>(), width) << where;
        // Every row's name, figure and coin are on screen, on one line.
        json rowsOff = browser_->evaluate(
            "Array.from(document.querySelectorAll('ol.board li')).filter(li => { const r = "
            "li.querySelector('.value').getBoundingClientRect(); const n = "
            "li.querySelector('.name').getBoundingClientRect();"
            " return r.right > " +
            std::to_string(width) +
            " || r.width < 20 || n.width < 40 || li.getBoundingClientRect().height > 60; }).length");
        EXPECT_EQ(rowsOff.get<int>(), 0) << where;
    }

    void keepScreenshot(const std::string& name) {
        std::string png = browser_->screenshot();
        ASSERT_GT(png.size(), 8000u) << name << " looks empty";
        // A PNG file starts with one byte outside ASCII and then these three letters, hence the
        // offset of 1.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // With the variable set and not empty the picture is written to that directory; otherwise
        // it goes into the test's temporary one.
        const char* docs = std::getenv("TILEFALL_SCREENSHOT_DIR");
        std::ofstream(docs && *docs ? std::string(docs) + "/" + name + ".png" : dir_.file(name + ".png"),
                      std::ios::binary)
            << png;
    }

    // Members are destroyed in reverse order, so the browser goes first, then the server, and the
    // directory with the store's file last.
    TempDir dir_;
    std::string browserBinary_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<HeadlessBrowser> browser_;
};

TEST_F(PublicPageInBrowser, TheRowsAreTheBoardAndEveryNameIsTextOnAPhoneAndADesktop) {
    auto c = server_->client();
    // The JSON answer is the reference: the page is compared with it row by row, in order.
    Reply board = toReply(c->Get(("/v1/public/leaderboard?statistic=" + kStat + "&top=100").c_str()));
    ASSERT_EQ(board.status, 200) << board.raw;
    ASSERT_EQ(board.body["entries"].size(), 14u) << board.raw;

    for (auto [width, height, phone, picture] :
         {std::tuple{390, 844, true, "web_board_phone"}, std::tuple{1280, 900, false, "web_board_desktop"}}) {
        const std::string where = std::to_string(width) + " px";
        browser_->open(url("/"), width, height, phone);
        json shown = rows("ol.board");
        // An ASSERT, because the loop below indexes both lists with one counter.
        ASSERT_EQ(shown.size(), board.body["entries"].size()) << where << shown.dump();
        for (size_t i = 0; i < shown.size(); ++i) {
            const json& e = board.body["entries"][i];
            // The service counts positions from 0 and the page from 1.
            EXPECT_EQ(shown[i][0], std::to_string(e["position"].get<int>() + 1)) << where;
            EXPECT_EQ(shown[i][1], e["display_name"]) << where;
            std::string value = std::to_string(e["value"].get<int>());
            // Turns 14007 into 14,007 and 1007 into 1,007. One comma is enough, as the values stay
            // far below a million.
            if (value.size() > 3) value.insert(value.size() - 3, ",");
            EXPECT_EQ(shown[i][2], value) << where;
        }
        // The hostile names are there as the players' text, and nothing of them became markup.
        EXPECT_EQ(browser_->evaluate(
                      "Array.from(document.querySelectorAll('.name')).filter(n => n.textContent === " +
                      json(kImageName).dump() + ").length"),
                  1)
            << where;
        // Covers both names and any element inside a name. It also requires that the page has no
        // script element of its own.
        EXPECT_EQ(browser_->evaluate("document.querySelectorAll('script, img[src=\"x\"], .name *').length"),
                  0)
            << where;
        EXPECT_EQ(browser_->evaluate("document.title"), "Tilefall leaderboard") << where;
        expectFits(width, where);
        keepScreenshot(picture);
    }
    // A dialog would mean that an alert from a name had run. The message is built only on failure,
    // so front() is not called on an empty list.
    EXPECT_TRUE(browser_->dialogs().empty()) << browser_->dialogs().front();
}

TEST_F(PublicPageInBrowser, ASongsPageShowsBothItsBoardsAndTheMainPageLinksToIt) {
    auto c = server_->client();
    browser_->open(url("/"), 1280, 900, false);
    json links = browser_->evaluate(
        "Array.from(document.querySelectorAll('ul.songs a')).map(a => [a.getAttribute('href'), "
        "a.textContent])");
    // Ten links, /song/0 to /song/9, which is why /song/10 serves as the unknown song at the end
    // of this test.
    ASSERT_EQ(links.size(), 10u) << links.dump();
    EXPECT_EQ(links[0], (json{"/song/0", "Twinkle Twinkle Little Star"}));
    EXPECT_EQ(links[1], (json{"/song/1", "Frère Jacques"}));
    EXPECT_EQ(links[9][0], "/song/9");

    for (auto [width, height, phone, picture] : {std::tuple{390, 844, true, "web_song_board_phone"},
                                                 std::tuple{1280, 900, false, "web_song_board_desktop"}}) {
        const std::string where = std::to_string(width) + " px";
        browser_->open(url("/song/0"), width, height, phone);
        EXPECT_EQ(browser_->evaluate("document.title"), "Twinkle Twinkle Little Star - Tilefall leaderboard")
            << where;
        EXPECT_EQ(browser_->evaluate("document.querySelector('h1').textContent"),
                  "Twinkle Twinkle Little Star");
        // The mode is both the query value of the service and the id of the section on the page.
        for (const std::string mode : {"classic", "song"}) {
            Reply board = toReply(c->Get(("/v1/public/leaderboard/song?song=0&mode=" + mode).c_str()));
            ASSERT_EQ(board.status, 200) << board.raw;
            // All 14 classic runs were accepted; of the three song runs one was refused, which
            // leaves 2.
            ASSERT_EQ(board.body["entries"].size(), mode == "classic" ? 14u : 2u) << board.raw;
            json shown = rows("section#" + mode + " ol.board");
            ASSERT_EQ(shown.size(), board.body["entries"].size()) << where << " " << mode << shown.dump();
            for (size_t i = 0; i < shown.size(); ++i) {
                const json& e = board.body["entries"][i];
                EXPECT_EQ(shown[i][0], std::to_string(e["position"].get<int>() + 1)) << where << mode;
                EXPECT_EQ(shown[i][1], e["display_name"]) << where << mode;
                std::string score = std::to_string(e["score"].get<int>());
                // A score such as 789 stays as it is, 1027 becomes 1,027 and 21000 becomes 21,000.
                if (score.size() > 3) score.insert(score.size() - 3, ",");
                EXPECT_EQ(shown[i][2], score) << where << mode;
            }
        }
        // The song mode's best is the player named like markup, shown as that text.
        EXPECT_EQ(browser_->evaluate("document.querySelector('section#song .name').textContent"),
                  kScriptName);
        // Player 4 has this name and an accepted run in both modes, so it appears once on each
        // board.
        EXPECT_EQ(browser_->evaluate(
                      "Array.from(document.querySelectorAll('.name')).filter(n => n.textContent === " +
                      json(kImageName).dump() + ").length"),
                  2)
            << where;
        EXPECT_EQ(browser_->evaluate("document.querySelectorAll('script, img[src=\"x\"], .name *').length"),
                  0)
            << where;
        expectFits(width, where);
        keepScreenshot(picture);
    }
    EXPECT_TRUE(browser_->dialogs().empty()) << browser_->dialogs().front();

    // One past the last song: the page has to say so instead of showing an empty board.
    browser_->open(url("/song/10"), 390, 844, true);
    EXPECT_EQ(browser_->evaluate("document.querySelector('h1').textContent"), "Nothing here");
}

TEST_F(PublicPageInBrowser, ASearchByNameShowsThatPlayersWindowWithTheirRowMarked) {
    // The escapes are the UTF-8 bytes of the letter ë and spaces. The term is all lower case while
    // the stored name is not, so finding it shows that the search ignores case.
    browser_->open(url("/?name=" + std::string("zo%C3%AB%20the%20quick%20brown%20fox")), 390, 844, true);
    json found = rows("section.found ol.board");
    // A part of the board and not the whole: 11 of its 14 rows.
    ASSERT_EQ(found.size(), 11u) << found.dump();
    int marked = 0;
    for (const auto& row : found)
        if (row[3] == "me") {
            ++marked;
            EXPECT_EQ(row[1], "Zoë the Quick Brown Fox");
            // Player 6 has 7007, and the seven players 7 to 13 stand above, which makes the shown
            // position 8.
            EXPECT_EQ(row[0], "8");  // 14 players, the seventh lowest value
        }
    EXPECT_EQ(marked, 1);
    // The field keeps the term as it was searched for, in lower case, and not the stored name.
    EXPECT_EQ(browser_->evaluate("document.querySelector('input[name=name]').value"),
              "zoë the quick brown fox");
    expectFits(390, "search");
    keepScreenshot("web_board_search");

    // Decodes to an image tag with alert(3). The stored name has alert(1), so this one matches no
    // player, and a dialog would point to the search term and not to the board.
    browser_->open(url("/?name=" + std::string("%3Cimg%20src%3Dx%20onerror%3Dalert(3)%3E")), 390, 844, true);
    EXPECT_EQ(browser_->evaluate("document.querySelector('section.found p').textContent"),
              "No player has that name.");
    // The term must not become an element wherever the page may repeat it.
    EXPECT_EQ(browser_->evaluate("document.querySelectorAll('img[src=\"x\"]').length"), 0);
    EXPECT_TRUE(browser_->dialogs().empty()) << browser_->dialogs().front();
}

}  // namespace
}  // namespace tf::server::testing
