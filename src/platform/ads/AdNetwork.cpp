/*
 * Carries adverts' events from a backend to the game through one queue of work, which BeforeUpdate
 * empties on the main thread. Work is stamped with the frame it was queued in, so a game call
 * cannot get its answer inside itself. The backend's Advance runs first, and what it queues goes
 * out in the same pass. Adverts made here are tracked by weak pointers; the reward video is the
 * one the network also owns.
 */
#include "platform/ads/AdNetwork.h"

#include <algorithm>

#include "platform/ads/BannerView.h"
#include "platform/ads/Interstitial.h"
#include "platform/ads/RewardVideo.h"
#include "platform/core/Engine.h"

namespace platform {

AdNetwork::AdNetwork(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), mainThread_(std::this_thread::get_id()) {}

AdNetwork::~AdNetwork() {
    // Adverts the game still holds go quiet rather than reach a network that is gone.
    for (auto& w : adverts_)
        if (auto a = w.lock()) a->MarkDestroyed();
}

void AdNetwork::Initialize(StartDone done, const std::string& appId) {
    initializeCalled_ = true;
    nlohmann::json line = {{"call", "initialize"}, {"network", name_}};
    if (!appId.empty()) line["app"] = appId;
    TraceLine(std::move(line));
    // The caller's `done` is wrapped so that the trace line comes before it, and an empty `done`
    // is allowed. The wrapper holds a bare `this`, so a backend must not call it after the network
    // is gone.
    Start(appId, [this, done = std::move(done)](const AdNetworkStatus& status) {
        TraceLine({{"event", "initialized"}, {"network", name_}, {"ready", status.ready}});
        if (done) done(status);
    });
}

std::shared_ptr<BannerView> AdNetwork::CreateBanner(const std::string& unit, AdSize size, AdPlacement placement) {
    TraceLine({{"call", "banner.create"},
               {"unit", unit},
               {"size", size.fullWidth ? "full-width" : std::to_string(size.width) + "x" + std::to_string(size.height)},
               {"placement", placement == AdPlacement::Bottom ? "bottom" : "top"}});
    auto b = MakeBanner(unit, size, placement);
    Track(b);
    return b;
}

std::shared_ptr<Interstitial> AdNetwork::CreateInterstitial(const std::string& unit) {
    TraceLine({{"call", "interstitial.create"}, {"unit", unit}});
    auto i = MakeInterstitial(unit);
    Track(i);
    return i;
}

RewardVideo& AdNetwork::SharedRewardVideo() {
    // Made on first use and then kept, so a game that never asks for it leaves the backend's
    // reward video unmade.
    if (!reward_) {
        reward_ = MakeRewardVideo();
        Track(reward_);
    }
    return *reward_;
}

void AdNetwork::Track(const std::shared_ptr<Advert>& advert) {
    // Expired entries are swept on each addition, so the list does not pile up adverts the game
    // has let go.
    std::erase_if(adverts_, [](const std::weak_ptr<Advert>& w) { return w.expired(); });
    adverts_.push_back(advert);
}

void AdNetwork::PostToMainThread(std::function<void()> work) {
    long frame = -1;
    // Work queued by the game's own calls waits for the next frame; work from the network's
    // step, or from another thread, is not inside any call of the game's.
    if (std::this_thread::get_id() == mainThread_ && !advancing_) frame = engine_.time().frameCount;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({frame, std::move(work)});
}

void AdNetwork::BeforeUpdate() {
    advancing_ = true;
    Advance(engine_.time().time);
    advancing_ = false;
    const long now = engine_.time().frameCount;
    std::vector<Work> due;
    {
        // The lock covers just the split, because handlers may call PostToMainThread, which takes
        // the same mutex. In frame 10, work stamped -1 or 9 is taken and work stamped 10 stays,
        // both in their queued order.
        std::lock_guard<std::mutex> lock(mutex_);
        auto split = std::stable_partition(queue_.begin(), queue_.end(),
                                           [now](const Work& w) { return w.frame < now; });
        due.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(split));
        queue_.erase(queue_.begin(), split);
    }
    // What these handlers queue waits for the next frame.
    for (auto& w : due) w.fn();
}

void AdNetwork::TraceLine(nlohmann::json fields) const { engine_.trace().Write("ad", std::move(fields)); }

void AdNetwork::RecordRequest(AdFormat format, const std::string& unit, const AdRequest& request) {
    requests_.push_back({format, unit, request.childDirected, engine_.time().Now()});
}

void AdNetwork::ReportLoadResult(Advert& advert, uint64_t load, const std::string& failure) {
    if (failure.empty()) advert.ReportLoaded(load);
    else advert.ReportLoadFailed(load, failure);
}

}  // namespace platform
