/*
 * Plays an advert network on game time. A load is decided at once by DecideLoad, its answer waits
 * as a timer, and Advance fires due timers, whose reports then leave through the base class's
 * queue in the same frame. Beside this it keeps the one full-screen advert that is up and the list
 * of banners; the advert screen reads both in AfterFrame and sends presses back through PressClose
 * and PressBanner.
 */
#include "platform/ads/DemoAdNetwork.h"

#include <algorithm>

#include "platform/ads/DemoAdScreen.h"
#include "platform/ads/DemoBanner.h"
#include "platform/ads/DemoInterstitial.h"
#include "platform/ads/DemoRewardVideo.h"
#include "platform/core/Engine.h"

namespace platform {

namespace {
// Keeps the adverts' draws apart from the game's own sequence of the same seed.
constexpr uint64_t kSeedSalt = 0xad5eed0fad5eed0full;
}  // namespace

DemoAdNetwork::DemoAdNetwork(Engine& engine, DemoAdSettings settings)
    : AdNetwork(engine, "demo"), settings_(settings), random_(engine.config().seed ^ kSeedSalt),
      screen_(std::make_unique<DemoAdScreen>(*this)) {}

DemoAdNetwork::~DemoAdNetwork() = default;

double DemoAdNetwork::now() const { return engine().time().Now(); }

DemoAdNetwork::LoadOutcome DemoAdNetwork::DecideLoad(const std::string& unit) {
    LoadOutcome out;
    // No connection answers at once, on the next frame.
    if (settings_.off) {
        out.failure = kNetworkError;
        return out;
    }
    // Equal bounds take no draw, so a fixed latency leaves the random sequence untouched.
    out.latency = settings_.latencyMin == settings_.latencyMax
                      ? settings_.latencyMin
                      : random_.Range(static_cast<float>(settings_.latencyMin), static_cast<float>(settings_.latencyMax));
    // A bad unit fails whatever the fill, but still after the latency. With a fill of 0.75 a draw
    // of 0.5 brings an advert and a draw of 0.75 or more does not; a fill of 0 or less, or 1 or
    // more, takes no draw.
    if (unit.empty() || unit == kInvalidUnit) out.failure = kInvalidUnitError;
    else if (settings_.fill <= 0) out.failure = kNoFillError;
    else if (settings_.fill < 1 && random_.Range(0.f, 1.f) >= settings_.fill) out.failure = kNoFillError;
    return out;
}

void DemoAdNetwork::After(double seconds, std::function<void()> fn) {
    // The frame number holds back even a zero delay until a later frame; the order number settles
    // equal due times.
    timers_.push_back({now() + std::max(0.0, seconds), engine().time().frameCount, ++timerOrder_, std::move(fn)});
}

void DemoAdNetwork::AnswerLoad(Advert& advert, uint64_t load) {
    // Decided now, so settings changed during the wait do not alter this answer.
    auto outcome = DecideLoad(advert.unit());
    std::weak_ptr<Advert> weak = advert.weak_from_this();
    After(outcome.latency, [weak, load, failure = outcome.failure] {
        if (auto self = weak.lock()) ReportLoadResult(*self, load, failure);
    });
}

void DemoAdNetwork::Advance(double t) {
    const long frame = engine().time().frameCount;
    // Small tolerance: a due time that is a sum of frame lengths must not slip a frame.
    auto isDue = [t, frame](const Timer& x) { return x.frame < frame && x.due <= t + 1e-9; };
    // The list is searched anew after each call, because fn may add timers and move the storage.
    // Those carry the current frame and are not yet due, so the loop ends. Timers due at 1.0, 1.0
    // and 0.5, added in that order, run third, first, second when all are due.
    while (true) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (isDue(*it) && (next == timers_.end() || it->due < next->due ||
                               (it->due == next->due && it->order < next->order)))
                next = it;
        if (next == timers_.end()) break;
        auto fn = std::move(next->fn);
        timers_.erase(next);
        fn();
    }
}

void DemoAdNetwork::Start(const std::string&, StartDone done) {
    AdNetworkStatus status{!settings_.off, name(), settings_.off ? "no connection" : "house adverts"};
    PostToMainThread([done, status] {
        if (done) done(status);
    });
}

std::shared_ptr<BannerView> DemoAdNetwork::MakeBanner(const std::string& unit, AdSize size, AdPlacement placement) {
    auto b = std::make_shared<DemoBanner>(*this, unit, size, placement);
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
    banners_.push_back(b);
    return b;
}

std::shared_ptr<Interstitial> DemoAdNetwork::MakeInterstitial(const std::string& unit) {
    return std::make_shared<DemoInterstitial>(*this, unit);
}

std::shared_ptr<RewardVideo> DemoAdNetwork::MakeRewardVideo() { return std::make_shared<DemoRewardVideo>(*this); }

int DemoAdNetwork::BannerHeight() const {
    int h = engine().screen().height;
    return h <= 400 ? 32 : h <= 720 ? 50 : 90;
}

const DemoAdNetwork::FullScreen* DemoAdNetwork::fullScreen() const {
    if (!fullScreenUp_ || fullScreen_.advert.expired()) return nullptr;
    return &fullScreen_;
}

uint64_t DemoAdNetwork::BeginFullScreen(const std::shared_ptr<Advert>& advert) {
    // The new number tells this show from earlier ones, so a late MarkRewarded for an older show
    // changes nothing.
    fullScreen_ = {advert, now(), ++showNumber_, false};
    fullScreenUp_ = true;
    return showNumber_;
}

void DemoAdNetwork::EndFullScreen(const Advert* advert) {
    if (fullScreenUp_ && fullScreen_.advert.lock().get() == advert) {
        fullScreenUp_ = false;
        fullScreen_ = {};
    }
}

bool DemoAdNetwork::CanClose() const {
    const FullScreen* up = fullScreen();
    // Shown at 10 with closeAfter at 5, it can be closed from 15 on; the tolerance absorbs
    // rounding in summed frame times.
    return up && now() + 1e-9 >= up->shownAt + settings_.closeAfter;
}

bool DemoAdNetwork::PressClose() {
    if (!CanClose()) return false;
    // CanClose has just found the advert alive; the shared pointer keeps it so while Close runs.
    auto advert = fullScreen_.advert.lock();
    TraceLine({{"press", "close"}, {"unit", advert->unit()}});
    if (advert->format() == AdFormat::Interstitial) static_cast<DemoInterstitial&>(*advert).Close();
    else static_cast<DemoRewardVideo&>(*advert).Close();
    return true;
}

void DemoAdNetwork::PressBanner() {
    if (fullScreen()) return;
    if (auto b = VisibleBanner()) {
        TraceLine({{"press", "banner"}, {"unit", b->unit()}});
        static_cast<DemoBanner&>(*b).Tapped();
    }
}

double DemoAdNetwork::VideoSecondsLeft() const {
    const FullScreen* up = fullScreen();
    if (!up) return 0;
    auto a = up->advert.lock();
    if (!a || a->format() != AdFormat::RewardVideo || up->rewarded) return 0;
    // Shown at 10 with a video of 15 seconds, this gives 13 at time 12.
    return std::max(0.0, up->shownAt + settings_.videoSeconds - now());
}

void DemoAdNetwork::MarkRewarded(uint64_t showNumber) {
    if (fullScreenUp_ && fullScreen_.showNumber == showNumber) fullScreen_.rewarded = true;
}

std::shared_ptr<BannerView> DemoAdNetwork::VisibleBanner() const {
    // Newest first: banners_ is in creation order, so a newer banner wins over an older one that
    // is also shown and loaded.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (auto b = it->lock(); b && !b->destroyed() && b->shown() && b->isLoaded()) return b;
    return nullptr;
}

void DemoAdNetwork::AfterFrame() { screen_->Sync(); }

void DemoAdNetwork::SceneUnloading(Scene* scene) { screen_->SceneUnloading(scene); }

}  // namespace platform
