#pragma once
// The advertising service as the game sees it: initialise, banners at the bottom of the screen,
// and full-screen adverts that load, say whether they are loaded, show and are destroyed, with
// three events (failed to load, opening, closed). Events come on the main thread, at one point of
// the frame (after pointer input, before updates), never from inside the call that caused them.
//
// Our adverts are house adverts: creatives that present the game's own content, fetched from the
// game-backend service with GET /v1/ads/UNIT_ID (a creative, or 204 for no fill). A load fails
// when the service cannot be reached, does not answer within 5 s, or has no fill. After a failure
// the next full-screen fetch waits 1 s, then 2 s, 4 s, ... up to 60 s, and a fetch that brings a
// creative resets the wait: a game offline must not turn its retries into a request loop.
//
// The engine owns the service (Engine::ads()); it draws the banner and the full-screen advert
// above every scene canvas, takes the pointers while a full-screen advert is up, and plays the
// creative's preview with the scene's own audio held until the advert goes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/event.h"
#include "platform/ui/draw_list.h"

namespace tf {

class BackendClient;
class Scene;
class TextCache;
class Mixer;
struct PointerInput;
struct KeyInput;
struct SourceParams;

namespace ads {

// What a load asks for: nothing about the player, no targeting, no extras.
struct AdRequest {};

enum class AdSize { SmartBanner };
enum class AdPosition { Bottom };

// Handed to every event; the game ignores it, the log does not.
struct AdEventArgs {
    std::string message;
};

// One house advert as the service answers it.
struct Creative {
    std::string id;
    std::string kind;  // "song", "instrument", "melody", "look"
    int target = 0;    // song, instrument or music-button index
    std::string title;
    std::string text;
};

inline constexpr float kBannerHeight = 50;       // canvas pixels
inline constexpr double kCloseAfterSeconds = 5;  // the close button's countdown, real time
inline constexpr double kLoadTimeoutSeconds = 5;
inline constexpr double kFirstRetrySeconds = 1;
inline constexpr double kLongestRetrySeconds = 60;

// Initialises the service; `onComplete` runs on the main thread once it is ready.
void initialize(std::function<void()> onComplete);

class BannerView {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void loadAd(const AdRequest& request);
    void destroy();

    const std::string& unitId() const { return unitId_; }
    bool loaded() const { return loaded_; }  // shown at the bottom of the screen
    const Creative& creative() const { return creative_; }

private:
    friend class AdService;
    std::string unitId_;
    std::uint64_t id_ = 0;
    bool destroyed_ = false;
    bool loaded_ = false;
    std::uint64_t fetch_ = 0;
    Creative creative_;
};

class InterstitialAd {
public:
    using AdEvent = Event<InterstitialAd*, const AdEventArgs&>;

    explicit InterstitialAd(std::string unitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    AdEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdEvent OnAdClosed;

    void loadAd(const AdRequest& request);
    bool isLoaded() const;
    void show();
    void destroy();

    const std::string& unitId() const { return unitId_; }
    const Creative& creative() const { return creative_; }

private:
    friend class AdService;
    enum class State { Created, Waiting, Fetching, Loaded, Showing, Closed, Failed, Destroyed };
    std::string unitId_;
    std::uint64_t id_ = 0;
    State state_ = State::Created;
    std::uint64_t fetch_ = 0;  // the fetch whose answer counts; older answers are ignored
    Creative creative_;
};

// How the adverts look and sound: the game's art fills this in (drawn in code like the rest).
// Each build makes the advert's pictures and labels in a scene of its own, which the service
// draws above every scene canvas.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    // The full-screen advert: it must hold a label named "Countdown" and a picture named "Close"
    // (hidden at first); the service counts down in the one and shows the other when it may be
    // pressed.
    virtual void buildFullScreen(Scene& into, const Creative& creative) = 0;
    // The banner: a strip kBannerHeight pixels high at the bottom of the canvas.
    virtual void buildBanner(Scene& into, const Creative& creative) = 0;
    // The creative's preview, or nullptr when it has none.
    virtual ClipPtr preview(const Creative& creative) = 0;
};
void setPresenter(std::shared_ptr<AdPresenter> presenter);

// Where the service is asked, and what it has done: for the engine, the start-up and tests.
class AdService {
public:
    AdService();
    ~AdService();

    // The backend client adverts are fetched through: by default a client of their own to the
    // engine's service, which never learns the player's session ticket, so that an advert request
    // carries nothing about the player. Tests may hand in another.
    void setBackend(BackendClient* backend) { backend_ = backend; }
    // nullptr when there is none to be had (a connection that cannot be made fails every load).
    BackendClient* backend() const;

    // Engine hooks, in frame order.
    bool takesPointers() const;
    void handlePointers(const std::vector<PointerInput>& pointers);
    // Esc does what the close button does, once the close button shows.
    void handleKeys(const KeyInput& keys);
    void update(double realTime, Mixer& mixer);
    void paint(DrawList& out, TextCache& text);

    // What tests and the log look at.
    bool showing() const { return showing_ != nullptr; }
    const InterstitialAd* shown() const { return showing_; }
    bool bannerShown() const;
    double closeCountdown() const;                     // seconds until the close button appears
    double retryDelay() const { return retryDelay_; }  // wait before the next fetch after a failure
    int fetchesStarted() const { return fetches_; }
    Scene* overlay() { return overlay_.get(); }

    static AdService& current();

private:
    friend class BannerView;
    friend class InterstitialAd;
    friend void initialize(std::function<void()> onComplete);
    struct QueuedEvent {
        std::uint64_t ad;
        int kind;  // 0 failed, 1 opening, 2 closed
        std::string message;
    };

    void add(InterstitialAd& ad);
    void remove(InterstitialAd& ad);
    void add(BannerView& banner);
    void remove(BannerView& banner);
    void requestLoad(InterstitialAd& ad);
    void requestLoad(BannerView& banner);
    void show(InterstitialAd& ad);
    void startFetch(InterstitialAd& ad);
    void answered(std::uint64_t ad, std::uint64_t fetch, bool banner, int status, const std::string& body,
                  const std::string& problem);
    void fail(InterstitialAd& ad, const std::string& why);
    void close();
    void takeDown();
    void rebuildBanner();
    InterstitialAd* findAd(std::uint64_t id) const;
    BannerView* findBanner(std::uint64_t id) const;

    BackendClient* backend_ = nullptr;
    mutable std::unique_ptr<BackendClient> own_;
    mutable bool ownFailed_ = false;
    std::vector<InterstitialAd*> ads_;
    std::vector<BannerView*> banners_;
    std::vector<QueuedEvent> events_;
    std::vector<std::function<void()>> completions_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextFetch_ = 1;
    int fetches_ = 0;

    double now_ = 0;
    double notBefore_ = 0;   // no full-screen fetch starts before this real time
    double retryDelay_ = 0;  // 0 while the last fetch brought a creative
    struct Deadline {
        std::uint64_t ad, fetch;
        double at;
    };
    std::vector<Deadline> deadlines_;

    InterstitialAd* showing_ = nullptr;
    double shownAt_ = 0;
    bool closeVisible_ = false;
    std::unique_ptr<Scene> overlay_;
    std::unique_ptr<Scene> bannerScene_;
    const BannerView* bannerDrawn_ = nullptr;
    std::shared_ptr<SourceParams> previewParams_;
    Mixer* mixer_ = nullptr;
    bool audioHeld_ = false;
    int pressedOnClose_ = -1;  // the pointer that went down on the close button
};

}  // namespace ads
}  // namespace tf
