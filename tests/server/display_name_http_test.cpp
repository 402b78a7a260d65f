// Display names that would show nothing, hide something or turn the text around, sent as a
// client sends them to a real tilefall-server: each is refused with a message a player can read,
// and names in any script, composed either way, are kept in one form.
#include "server_process.h"

namespace tf::server::testing {
namespace {

const std::string kBlank = "That name would show as blank. Please use letters, digits or symbols.";
const std::string kInvisible =
    "That name has invisible characters that change how text shows. Please use letters, digits and spaces.";
const std::string kOneLine = "A name is one line. Please take out the line break.";

struct NameCase {
    const char* what;
    std::string sent;
    int status;
    std::string keptOrMessage;  // the name as kept (200), or the refusal's message
};

const NameCase kNames[] = {
    {"zero-width spaces only", "\u200B\u200B\u200B\u200B", 400, kInvisible},
    {"combining marks only", "\u0301\u0308\u0301\u0308", 400, kBlank},
    {"Hangul fillers only", "\u3164\u3164\u3164\u3164", 400, kBlank},
    {"Hangul choseong and jungseong fillers", "\u115F\u1160\u115F\u1160", 400, kBlank},
    {"fillers and marks between spaces", " \u3164 \u0301 \uFE0F ", 400, kBlank},
    {"a right-to-left override inside", "Ann\u202Enimda", 400, kInvisible},
    {"a directional isolate", "Ann\u2067Bob\u2069", 400, kInvisible},
    {"a left-to-right mark in front", "\u200EAnnie", 400, kInvisible},
    {"a joiner at the start", "\u200DAnnie", 400, kInvisible},
    {"a line separator inside", "Ann\u2028Bob", 400, kOneLine},
    {"a paragraph separator inside", "Ann\u2029Bob", 400, kOneLine},
    {"e and a combining diaeresis", "Zoe\u0308", 200, "Zo\u00EB"},
    {"a name already composed", "\u00C7a\u011Fr\u0131", 200, "\u00C7a\u011Fr\u0131"},
    {"Hangul syllables", "\uAE40\uBBFC\uC900", 200, "\uAE40\uBBFC\uC900"},
    {"Hangul jamo composed into syllables", "\u1100\u1161\u1102\u1161\u1103\u1161", 200,
     "\uAC00\uB098\uB2E4"},
    {"a Persian name with a non-joiner", "\u0645\u06CC\u200C\u0631\u0627", 200,
     "\u0645\u06CC\u200C\u0631\u0627"},
    {"an emoji family and a heart with its selector",
     "Ann \U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F", 200,
     "Ann \U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F"},
};

TEST(DisplayNames, InvisibleAndTurningCharactersAreRefusedAndEveryNameIsKeptComposed) {
    ServerProcess server({"--rate-limit-address", "0", "--rate-limit-ticket", "0"});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto c = server.client();
    Reply in =
        toReply(c->Post("/v1/login", R"({"custom_id": "device-names-00000001", "create_account": true})",
                        "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    const httplib::Headers auth = {
        {"Authorization", "Bearer " + in.body["session_ticket"].get<std::string>()}};
    ASSERT_EQ(toReply(c->Post("/v1/statistics", auth,
                              R"({"statistics": [{"name": "Velvet-Lark", "value": 7}]})", "application/json"))
                  .status,
              200);

    std::string shown = "";  // the name the board shows, which a refusal leaves as it was
    for (const auto& k : kNames) {
        SCOPED_TRACE(k.what);
        Reply r = toReply(
            c->Post("/v1/display-name", auth, json({{"display_name", k.sent}}).dump(), "application/json"));
        ASSERT_EQ(r.status, k.status) << r.raw;
        if (k.status == 200) {
            EXPECT_EQ(r.body["display_name"], k.keptOrMessage);
            shown = k.keptOrMessage;
        } else {
            EXPECT_EQ(r.body["error"]["message"], k.keptOrMessage);
        }
        Reply board = toReply(c->Get("/v1/leaderboard/around?statistic=Velvet-Lark", auth));
        ASSERT_EQ(board.status, 200) << board.raw;
        const json& name = board.body["entries"][0]["display_name"];
        EXPECT_EQ(name.is_null() ? "" : name.get<std::string>(), shown);
    }
}

}  // namespace
}  // namespace tf::server::testing
