/*
 * Handles the reward video's loads, each with its own ad unit, and posts the started and rewarded
 * events that the advert base does not have.
 */
#include "platform/ads/RewardVideo.h"

namespace platform {

void RewardVideo::Load(const AdRequest& request, const std::string& unit) {
    if (destroyed()) return;
    unit_ = unit;
    TraceCall("load", {{"childDirected", request.childDirected}});
    // The video in hand is replaced by the one this load brings.
    if (!showing_) loaded_ = false;
    OnLoad(BeginLoad(request), request);
}

void RewardVideo::Show() { ShowFullScreen(); }

void RewardVideo::ReportStarted() {
    Post("started", {}, nullptr, [](Advert& a) {
        auto& r = static_cast<RewardVideo&>(a);
        r.started.Raise(a, r.Notice());
    });
}

void RewardVideo::ReportRewarded(const std::string& type, double amount) {
    // The lambda captures type and amount by value, so it does not depend on the caller's strings
    // when it runs.
    Post("rewarded", {{"type", type}, {"amount", amount}}, nullptr, [type, amount](Advert& a) {
        static_cast<RewardVideo&>(a).rewarded.Raise(a, AdReward{a.unit(), type, amount});
    });
}

void RewardVideo::MarkDestroyed() {
    // The base cannot reach these two notifications, so their handlers are dropped here.
    Advert::MarkDestroyed();
    started.Clear();
    rewarded.Clear();
}

}  // namespace platform
