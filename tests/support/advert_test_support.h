#pragma once
// Shared by the advert tests: a game-backend stand-in that answers GET /v1/ads/UNIT the way the
// service does (a house creative, 204 for no fill), or fails the way a network does (unreachable,
// or never answering), and records when each request came; and the player's hand on the advert's
// close button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "content/ads_tables.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/net/ads.h"
#include "platform/net/backend_client.h"
#include "platform/ui/ui.h"

namespace tf::test {

class HouseAdverts : public BackendClient {
public:
    enum class Mode { Fill, NoFill, Unreachable, Stall };
    Mode mode = Mode::Fill;
    std::string creative = "song-mountain-king";  // which row of ad_creatives.tsv is answered

    struct Request {
        std::string path;
        double at;  // the engine's real time
    };
    std::vector<Request> requests;
    std::vector<Callback> stalled;  // answers never given

    void setSessionTicket(std::string) override {}
    void post(std::string, std::string, Callback done) override { done({0, "", "not here"}); }
    void get(std::string path, Callback done) override {
        requests.push_back({path, Engine::current().realTime()});
        switch (mode) {
            case Mode::Fill:
                done({200, body(), ""});
                break;
            case Mode::NoFill:
                done({204, "", ""});
                break;
            case Mode::Unreachable:
                done({0, "", "connection refused"});
                break;
            case Mode::Stall:
                stalled.push_back(std::move(done));
                break;
        }
    }
    // Seconds between one request and the next.
    std::vector<double> gaps() const {
        std::vector<double> out;
        for (std::size_t i = 1; i < requests.size(); ++i) out.push_back(requests[i].at - requests[i - 1].at);
        return out;
    }

private:
    std::string body() const {
        for (const auto& c : content::adCreatives())
            if (c.id == creative)
                return R"({"creative": {"id": ")" + c.id + R"(", "kind": ")" + c.kind + R"(", "target": )" +
                       std::to_string(c.target) + R"(, "title": ")" + c.title + R"(", "text": ")" + c.text +
                       R"("}})";
        ADD_FAILURE() << "no creative " << creative;
        return "{}";
    }
};

inline ads::AdService& adverts(HeadlessRunner& r) { return r.engine().ads(); }

// The full-screen advert's close button, once it shows.
inline GameObject* closeButton(HeadlessRunner& r) {
    Scene* overlay = adverts(r).overlay();
    if (!overlay) return nullptr;
    GameObject* found = nullptr;
    overlay->forEach([&](GameObject& o) {
        if (!found && o.name == "Close") found = &o;
    });
    return found;
}

// Waits out the countdown and presses the close button as a player would.
inline void watchAndClose(HeadlessRunner& r) {
    ASSERT_TRUE(adverts(r).showing()) << "no advert on screen";
    r.stepSeconds(ads::kCloseAfterSeconds + 0.1);
    GameObject* close = closeButton(r);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->activeInHierarchy()) << "the close button is still hidden";
    r.tap(*close);
}

}  // namespace tf::test
