/*
 * Loads adverts from the game backend, shows them over the game and reports to their owners
 * through queued events. Banner and full-screen objects register with the service, which refers to
 * them by id wherever an answer, deadline or event may outlive them. A full-screen advert waits,
 * fetches, is loaded, shown and closed, and update() drives the waiting, the time-outs and the
 * countdown. Handlers run from update(), not from the call that caused the event. The presenter
 * fills the scenes, and paint() adds them to the draw list.
 */
#include "platform/net/ads.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "platform/core/backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/net/backend_client.h"
#include "platform/ui/draw.h"
#include "platform/ui/ui.h"
#include "wire/backend_wire.h"

namespace tf::ads {

namespace {

// May hold null when no presenter is set, so each use checks it first.
std::shared_ptr<AdPresenter>& presenter() {
    static std::shared_ptr<AdPresenter> p;
    return p;
}

enum EventKind { kFailed = 0, kOpening = 1, kClosed = 2 };

// The creative of a 200 answer; false when the body is not one.
bool parseCreative(const std::string& body, Creative& out) {
    // With exceptions off, malformed text yields a discarded value, which is no object and fails
    // the next test.
    const auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return false;
    try {
        const wire::Creative c = j.get<wire::AdvertAnswer>().creative;
        out = Creative{c.id, c.kind, int(c.target), c.title, c.text};
    } catch (const wire::FieldError&) {
        return false;
    }
    // `out` may already be overwritten when this is false, so callers use it only on true.
    return !out.id.empty();
}

// The first match in the scene's walking order, or null. The walk itself runs on to the end.
GameObject* findNamed(Scene& scene, std::string_view name) {
    GameObject* found = nullptr;
    scene.forEach([&](GameObject& o) {
        if (!found && o.name == name) found = &o;
    });
    return found;
}

// A hit usually lands on the deepest object, such as a label inside a button, so the parents are
// searched too. A null hit is within nothing.
bool within(GameObject* hit, const GameObject* target) {
    for (GameObject* o = hit; o; o = o->parent())
        if (o == target) return true;
    return false;
}

}  // namespace

void setPresenter(std::shared_ptr<AdPresenter> p) { presenter() = std::move(p); }

void initialize(std::function<void()> onComplete) {
    // House adverts need no set-up; the completion still comes later, on the main thread.
    if (onComplete) AdService::current().completions_.push_back(std::move(onComplete));
}

AdService& AdService::current() { return Engine::current().ads(); }

// A client set from outside wins; otherwise one is connected on first need. A failed connection is
// remembered, so it is logged once and not tried again, and callers get null.
BackendClient* AdService::backend() const {
    if (backend_) return backend_;
    if (!own_ && !ownFailed_) {
        try {
            own_ = Engine::current().connectBackend();
        } catch (const std::exception& e) {
            ownFailed_ = true;
            Log::error(std::string("no game-backend service for adverts: ") + e.what());
        }
    }
    return own_.get();
}

// ---- banner ---------------------------------------------------------------------------------

BannerView::BannerView(std::string unitId, AdSize, AdPosition) : unitId_(std::move(unitId)) {
    AdService::current().add(*this);
}
BannerView::~BannerView() {
    // The service belongs to the engine, so there is nothing to leave once the engine is gone.
    if (!destroyed_ && Engine::exists()) AdService::current().remove(*this);
}
void BannerView::loadAd(const AdRequest&) {
    if (!destroyed_) AdService::current().requestLoad(*this);
}
void BannerView::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    loaded_ = false;
    AdService::current().remove(*this);
}

// ---- full-screen advert -----------------------------------------------------------------------

InterstitialAd::InterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {
    AdService::current().add(*this);
}
InterstitialAd::~InterstitialAd() {
    if (state_ != State::Destroyed && Engine::exists()) AdService::current().remove(*this);
}
void InterstitialAd::loadAd(const AdRequest&) {
    // A load already waiting or under way, and an advert that is loaded or showing, are left as
    // they are.
    if (state_ == State::Created || state_ == State::Failed || state_ == State::Closed)
        AdService::current().requestLoad(*this);
}
bool InterstitialAd::isLoaded() const { return state_ == State::Loaded; }
void InterstitialAd::show() {
    if (state_ == State::Loaded) AdService::current().show(*this);
}
void InterstitialAd::destroy() {
    if (state_ == State::Destroyed) return;
    // Removal also takes the overlay down if this advert is showing. Its queued events go with it,
    // so no closed event follows.
    AdService::current().remove(*this);
    state_ = State::Destroyed;
}

// ---- the service --------------------------------------------------------------------------------

AdService::AdService() = default;

AdService::~AdService() {
    if (mixer_ && audioHeld_) mixer_->setHeld(false);
    own_.reset();  // before the adverts: answers still due are dropped with it
    // Adverts may outlive the service; marked destroyed, their destructors will not call back into
    // it.
    for (InterstitialAd* ad : ads_) ad->state_ = InterstitialAd::State::Destroyed;
    for (BannerView* b : banners_) b->destroyed_ = true;
}

void AdService::add(InterstitialAd& ad) {
    // Banners draw from the same counter, so an id is never shared between the two kinds.
    ad.id_ = nextId_++;
    ads_.push_back(&ad);
}

void AdService::remove(InterstitialAd& ad) {
    if (showing_ == &ad) takeDown();
    std::erase(ads_, &ad);
    std::erase_if(deadlines_, [&](const Deadline& d) { return d.ad == ad.id_; });
    std::erase_if(events_, [&](const QueuedEvent& e) { return e.ad == ad.id_; });
}

void AdService::add(BannerView& banner) {
    banner.id_ = nextId_++;
    banners_.push_back(&banner);
}

void AdService::remove(BannerView& banner) {
    std::erase(banners_, &banner);
    // paint() draws no banner while this is null, and a new banner at the same address cannot be
    // taken for the old one.
    if (bannerDrawn_ == &banner) bannerDrawn_ = nullptr;
}

InterstitialAd* AdService::findAd(std::uint64_t id) const {
    for (InterstitialAd* a : ads_)
        if (a->id_ == id) return a;
    return nullptr;
}

BannerView* AdService::findBanner(std::uint64_t id) const {
    for (BannerView* b : banners_)
        if (b->id_ == id) return b;
    return nullptr;
}

void AdService::requestLoad(BannerView& banner) {
    // A new number for each load makes the answer to an earlier one stale.
    banner.fetch_ = nextFetch_++;
    BackendClient* client = backend();
    if (!client) return;  // no banner; the space stays empty
    ++fetches_;
    // The callback keeps numbers rather than the banner, which may be destroyed before the answer
    // comes.
    const std::uint64_t id = banner.id_, fetch = banner.fetch_;
    client->get(std::string(wire::kAdvertPathPrefix) + banner.unitId_,
                [this, id, fetch](const BackendAnswer& a) {
                    answered(id, fetch, true, a.status, a.body, a.problem);
                });
}

void AdService::requestLoad(InterstitialAd& ad) {
    ad.fetch_ = nextFetch_++;
    ad.state_ = InterstitialAd::State::Waiting;  // its fetch starts once the retry wait is over
}

void AdService::startFetch(InterstitialAd& ad) {
    ad.state_ = InterstitialAd::State::Fetching;
    ++fetches_;
    // Without a client the load fails at once, which also pushes back the retry time for adverts
    // still waiting.
    BackendClient* client = backend();
    if (!client) {
        fail(ad, "the advert service cannot be reached");
        return;
    }
    const std::uint64_t id = ad.id_, fetch = ad.fetch_;
    // The fetch number ties the deadline to this load, so it cannot fail a later one.
    deadlines_.push_back({id, fetch, now_ + kLoadTimeoutSeconds});
    client->get(std::string(wire::kAdvertPathPrefix) + ad.unitId_, [this, id, fetch](const BackendAnswer& a) {
        answered(id, fetch, false, a.status, a.body, a.problem);
    });
}

void AdService::answered(std::uint64_t id, std::uint64_t fetch, bool banner, int status,
                         const std::string& body, const std::string& problem) {
    Creative c;
    const bool filled = status == 200 && problem.empty() && parseCreative(body, c);
    if (banner) {
        BannerView* b = findBanner(id);
        // An unfilled answer changes nothing: a creative loaded earlier stays up, and banners
        // neither raise events nor retry by themselves.
        if (!b || b->fetch_ != fetch || !filled) return;
        b->creative_ = std::move(c);
        b->loaded_ = true;
        bannerDrawn_ = nullptr;  // the newest loaded banner is the one drawn
        return;
    }
    InterstitialAd* ad = findAd(id);
    // An answer arriving after its time-out finds the advert no longer fetching and is dropped.
    if (!ad || ad->fetch_ != fetch || ad->state_ != InterstitialAd::State::Fetching) return;
    std::erase_if(deadlines_, [&](const Deadline& d) { return d.ad == id; });
    if (!filled) {
        // The order matters: 204 counts as no fill before the problem text is looked at, and a 200
        // gets here without a problem only when its body did not parse.
        fail(*ad, status == 204      ? "no fill"
                  : !problem.empty() ? problem
                  : status == 200    ? "the answer holds no creative"
                                     : "the advert service answered " + std::to_string(status));
        return;
    }
    // One fill ends the wait for all full-screen adverts, since they share the delay.
    retryDelay_ = 0;
    notBefore_ = 0;
    ad->creative_ = std::move(c);
    ad->state_ = InterstitialAd::State::Loaded;
}

void AdService::fail(InterstitialAd& ad, const std::string& why) {
    ad.state_ = InterstitialAd::State::Failed;
    // Failures in a row wait the first delay, then twice, then four times that, up to the longest.
    // Nothing reloads by itself: the wait only holds back loads that are asked for.
    retryDelay_ = retryDelay_ <= 0 ? kFirstRetrySeconds : std::min(kLongestRetrySeconds, retryDelay_ * 2);
    notBefore_ = now_ + retryDelay_;
    Log::info("advert " + ad.unitId_ + " failed to load: " + why);
    events_.push_back({ad.id_, kFailed, why});
}

void AdService::show(InterstitialAd& ad) {
    // One advert at a time; a second one stays loaded and can be shown later.
    if (showing_) return;
    showing_ = &ad;
    ad.state_ = InterstitialAd::State::Showing;
    shownAt_ = now_;
    closeVisible_ = false;
    pressedOnClose_ = -1;
    overlay_ = std::make_unique<Scene>(-1, "Advert");
    if (presenter()) presenter()->buildFullScreen(*overlay_, ad.creative_);
    // Hidden until the countdown ends, when update() turns it on.
    if (GameObject* close = findNamed(*overlay_, "Close")) close->setActive(false);
    // The mixer is known only after the first update(); before that the advert shows without
    // holding the sound.
    if (mixer_) {
        mixer_->setHeld(true);
        audioHeld_ = true;
        if (ClipPtr clip = presenter() ? presenter()->preview(ad.creative_) : nullptr) {
            previewParams_ = std::make_shared<SourceParams>();
            // The hold just set would silence the preview as well.
            previewParams_->ignoresHold = true;
            previewParams_->volume = 0.8f;
            mixer_->play(std::move(clip), previewParams_, false, 1, false);
        }
    }
    events_.push_back({ad.id_, kOpening, ""});
}

// The overlay goes, its preview stops, and the scene's sounds carry on.
void AdService::takeDown() {
    if (mixer_) {
        // The parameters identify the preview's sounds, so they are stopped before the pointer is
        // dropped.
        if (previewParams_) mixer_->stopAll(previewParams_.get());
        if (audioHeld_) mixer_->setHeld(false);
    }
    previewParams_.reset();
    audioHeld_ = false;
    overlay_.reset();
    showing_ = nullptr;
    pressedOnClose_ = -1;
}

void AdService::close() {
    // takeDown() clears showing_, so the advert is kept here for the state and the event.
    InterstitialAd* ad = showing_;
    takeDown();
    ad->state_ = InterstitialAd::State::Closed;
    events_.push_back({ad->id_, kClosed, ""});
}

bool AdService::takesPointers() const { return showing_ != nullptr; }

// Closing takes a press and a release of the same pointer on the button. A finger that goes down
// before the button appears does not count, and one that slides off and lifts elsewhere is
// forgotten.
void AdService::handlePointers(const std::vector<PointerInput>& pointers) {
    if (!showing_ || !overlay_) return;
    GameObject* closeButton = findNamed(*overlay_, "Close");
    for (const PointerInput& p : pointers) {
        if (!showing_) return;
        GameObject* hit = uiHitTest(*overlay_, p.pos);
        const bool onClose = closeVisible_ && closeButton && within(hit, closeButton);
        if (p.phase == PointerInput::Phase::Down && onClose) pressedOnClose_ = p.id;
        if (p.phase == PointerInput::Phase::Up) {
            if (p.id == pressedOnClose_ && onClose) {
                close();
                return;
            }
            if (p.id == pressedOnClose_) pressedOnClose_ = -1;
        }
    }
}

void AdService::handleKeys(const KeyInput& keys) {
    // Escape obeys the same countdown as the button.
    if (!showing_ || !closeVisible_) return;
    for (const KeyEvent& k : keys.keyEvents)
        if (k.down && !k.repeat && k.name == "Escape") {
            close();
            return;
        }
}

double AdService::closeCountdown() const {
    return showing_ ? std::max(0.0, kCloseAfterSeconds - (now_ - shownAt_)) : 0;
}

bool AdService::bannerShown() const {
    return std::any_of(banners_.begin(), banners_.end(), [](const BannerView* b) { return b->loaded_; });
}

void AdService::update(double realTime, Mixer& mixer) {
    // Set before anything else, because handlers called below may show or load adverts, which use
    // both.
    now_ = realTime;
    mixer_ = &mixer;
    // Our own client's answers come at the engine's delivery point too, just after its own.
    if (own_ && !backend_) own_->deliverAnswers();

    // The events so far, in the order they happened; a handler may load, show or destroy adverts.
    while (!events_.empty()) {
        // Copied and taken off the queue before the handler runs, since the handler may add events
        // or, by destroying an advert, erase some.
        QueuedEvent e = events_.front();
        events_.erase(events_.begin());
        InterstitialAd* ad = findAd(e.ad);
        // Looked up afresh each time, as an earlier handler may have destroyed the advert.
        if (!ad) continue;
        const AdEventArgs args{e.message};
        switch (e.kind) {
            case kFailed:
                ad->OnAdFailedToLoad.invoke(ad, args);
                break;
            case kOpening:
                ad->OnAdOpening.invoke(ad, args);
                break;
            case kClosed:
                ad->OnAdClosed.invoke(ad, args);
                break;
        }
    }
    // Completions of initialise, then loads whose retry wait is over (those asked for by the
    // events above included), then answers that never came.
    auto done = std::move(completions_);
    // The list was moved out first, so a completion that calls initialize() again queues for the
    // next update.
    completions_.clear();
    for (auto& f : done) f();
    // The small margin keeps rounding in the clock from putting a due load off by a frame.
    if (now_ >= notBefore_ - 1e-9) {
        std::vector<std::uint64_t> waiting;
        for (InterstitialAd* a : ads_)
            if (a->state_ == InterstitialAd::State::Waiting) waiting.push_back(a->id_);
        // Ids are gathered first and looked up again, so the loop holds no pointers into a list
        // that may change.
        for (std::uint64_t id : waiting)
            if (InterstitialAd* a = findAd(id); a && a->state_ == InterstitialAd::State::Waiting) {
                if (now_ < notBefore_ - 1e-9) break;  // the one before failed at once
                startFetch(*a);
            }
    }
    std::vector<Deadline> due;
    for (const Deadline& d : deadlines_)
        if (now_ >= d.at - 1e-9) due.push_back(d);
    // Due entries leave the list before any advert is failed, so each deadline fires once.
    std::erase_if(deadlines_, [&](const Deadline& d) { return now_ >= d.at - 1e-9; });
    for (const Deadline& d : due)
        if (InterstitialAd* a = findAd(d.ad);
            a && a->fetch_ == d.fetch && a->state_ == InterstitialAd::State::Fetching)
            fail(*a, "no answer within 5 s");

    if (showing_ && overlay_) {
        // Rounded up for the label: 2.3 s left reads 3, and at zero the text is empty, so 0 is
        // never shown.
        const double left = closeCountdown();
        if (GameObject* label = findNamed(*overlay_, "Countdown"))
            if (auto* t = label->get<ui::Text>())
                t->text = left > 0 ? std::to_string(int(std::ceil(left))) : "";
        if (left <= 0 && !closeVisible_) {
            closeVisible_ = true;
            if (GameObject* close = findNamed(*overlay_, "Close")) close->setActive(true);
        }
    }
}

void AdService::rebuildBanner() {
    const BannerView* newest = nullptr;
    // The last loaded banner in order of creation wins; unloaded ones are passed over.
    for (const BannerView* b : banners_)
        if (b->loaded_) newest = b;
    // The scene is kept from frame to frame and rebuilt only when the chosen banner changes or an
    // answer has cleared bannerDrawn_, even for the same banner.
    if (newest == bannerDrawn_ && (bannerScene_ || !newest)) return;
    bannerDrawn_ = newest;
    bannerScene_.reset();
    if (!newest) return;
    bannerScene_ = std::make_unique<Scene>(-1, "Banner");
    if (presenter()) presenter()->buildBanner(*bannerScene_, newest->creative_);
}

void AdService::paint(DrawList& out, TextCache& text) {
    rebuildBanner();
    // The banner goes in first, so a full-screen advert is painted over it.
    if (bannerDrawn_ && bannerScene_) paintOverlay(*bannerScene_, out, text);
    if (showing_ && overlay_) paintOverlay(*overlay_, out, text);
}

}  // namespace tf::ads
