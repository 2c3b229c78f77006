/*
 * Runs the banner, the interstitial and the reward video over the engine's advert network. For the
 * banner and the interstitial, a request drops the old advert, creates a new one, hooks its
 * notices to the handlers here and starts a load, while the reward video is one shared object that
 * is only loaded again. Each request raises a generation number in its advert's Retry, and a
 * failed load schedules another request that runs only if that number has not moved. A closed
 * interstitial or reward video is requested again at once. Without a network, requests end early
 * and an interstitial show still reports that it is done.
 */
#include "adverts/AdvertManager.h"

#include <algorithm>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/Interstitial.h"
#include "platform/ads/RewardVideo.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace adverts {

using platform::AdFailure;
using platform::AdNotice;
using platform::AdRequest;
using platform::AdReward;
using platform::Advert;

namespace {
// Our players are children: every request says so.
AdRequest ChildDirectedRequest() { return AdRequest().ChildDirected(true); }
}  // namespace

// The fields are static, so a value set through them holds for the whole class. The two reward ids
// are not registered, so AndroidReward keeps its "NA" unless code assigns it.
void AdvertManager::Describe(platform::TypeBuilder<AdvertManager>& t) {
    t.SharedField("AndroidApp", &AndroidApp);
    t.SharedField("AndroidBanner", &AndroidBanner).Required();
    t.SharedField("AndroidInterstitial", &AndroidInterstitial).Required();
    t.SharedField("iOSApp", &iOSApp);
    t.SharedField("iOSBanner", &iOSBanner);
    t.SharedField("iOSInterstitial", &iOSInterstitial);
    t.Operation("RequestBanner", &AdvertManager::RequestBanner);
    t.Operation("ShowBanner", &AdvertManager::ShowBanner);
    t.Operation("HideBannerView", &AdvertManager::HideBannerView);
    t.Operation("DestroyBanner", &AdvertManager::DestroyBanner);
    t.Operation("RequestInterstitial", &AdvertManager::RequestInterstitial);
    t.Operation("ShowInterstitial", &AdvertManager::ShowInterstitial);
    t.Operation("SetupRewardBasedVideo", &AdvertManager::SetupRewardBasedVideo);
    t.Operation("ShowReward", &AdvertManager::ShowReward);
}

// Gives null when the engine has no advert network, so callers must test the result. The flag
// keeps repeated requests from filling the log with the same warning.
platform::AdNetwork* AdvertManager::network() {
    platform::AdNetwork* n = engine().system<platform::AdNetwork>();
    if (!n && !toldNoNetwork_) {
        toldNoNetwork_ = true;
        engine().log().Warning("ADVERTS: this run has no advert network; no advert will show");
    }
    return n;
}

void AdvertManager::Start() {
    // Nothing is requested here: the game manager asks for the banner and the interstitial.
    if (auto* n = network()) n->Initialize([](const platform::AdNetworkStatus&) {});
}

void AdvertManager::OnDestroy() {
    // The adverts go with their manager, off the screen too.
    if (bannerView) bannerView->Destroy();
    if (interstitial) interstitial->Destroy();
    bannerView.reset();
    interstitial.reset();
    // The reward video belongs to the network and may outlive this object. Its handlers capture
    // this, so they must come off here.
    if (rewardBasedVideo) {
        rewardBasedVideo->opened.Unsubscribe(rewardSubscriptions_[0]);
        rewardBasedVideo->loadFailed.Unsubscribe(rewardSubscriptions_[1]);
        rewardBasedVideo->rewarded.Unsubscribe(rewardSubscriptions_[2]);
        rewardBasedVideo->closed.Unsubscribe(rewardSubscriptions_[3]);
        rewardBasedVideo->loaded.Unsubscribe(rewardSubscriptions_[4]);
        rewardBasedVideo = nullptr;
    }
}

void AdvertManager::SetScene(flow::GameManager* _scene) { manager = _scene; }

// ---- interstitial ----

void AdvertManager::RequestInterstitial() {
    const std::string& adUnitId = AndroidInterstitial;
    // Raised before anything else, so a waiting retry is void even if no new advert can be made.
    ++interstitialRetry_.generation;
    if (interstitial) {
        // Taken away while on screen: the player can no longer close it, so its done
        // notification is given now rather than never.
        // The flag goes first, so that a later replacement or failed load cannot raise it again.
        if (interstitialShowing_) {
            interstitialShowing_ = false;
            RaiseInterstitialDone();
        }
        interstitial->Destroy();
        interstitial.reset();
    }
    platform::AdNetwork* n = network();
    if (!n) return;
    interstitial = n->CreateInterstitial(adUnitId);
    interstitial->loadFailed.Subscribe([this](Advert& s, const AdFailure& e) { HandleOnAdFailedToLoad(s, e); });
    interstitial->closed.Subscribe([this](Advert& s, const AdNotice& e) { HandleOnAdClosed(s, e); });
    interstitial->loaded.Subscribe([this](Advert& s, const AdNotice& e) { HandleOnAdLoaded(s, e); });
    interstitial->Load(ChildDirectedRequest());
}

// A load that works ends the back-off, so the next failure waits 1 s again.
void AdvertManager::HandleOnAdLoaded(Advert&, const AdNotice&) { interstitialRetry_.delay = kFirstRetryDelay; }

void AdvertManager::HandleOnAdFailedToLoad(Advert&, const AdFailure& e) {
    engine().log().Line("AD INTERSTITIAL FAILED: " + e.message);
    RetryLater(interstitialRetry_, &AdvertManager::RequestInterstitial);
}

// The flag is cleared before the notification goes out. Otherwise RequestInterstitial below would
// take the advert for one still on screen and raise done a second time.
void AdvertManager::HandleOnAdClosed(Advert&, const AdNotice&) {
    interstitialShowing_ = false;
    RaiseInterstitialDone();
    RequestInterstitial();
}

bool AdvertManager::IsInterstitialdAvailable() {
    engine().log().Line("ADVERTS: IsInterstitialdAvailable");
    if (!interstitial) return false;
    return interstitial->IsLoaded();
}

void AdvertManager::ShowInterstitial() {
    engine().log().Line("ADVERTS: ShowInterstitial");
    if (interstitial && interstitial->IsLoaded() && !engine().screen().devRun) {
        // Set before Show, so that a close arriving during the call clears it and it is not left
        // standing afterwards.
        interstitialShowing_ = true;
        interstitial->Show();
        return;
    }
    // Nothing can be shown: no advert, one not loaded yet, or a development run. The caller is
    // told at once so that the game can go on, and a fresh request replaces whatever was held.
    RaiseInterstitialDone();
    RequestInterstitial();
}

void AdvertManager::RaiseInterstitialDone() { _OnInterstitialDone.Raise(); }

// ---- banner ----

void AdvertManager::RequestBanner() {
    // Voids a retry still waiting from an earlier banner, which would otherwise replace the one
    // made here.
    ++bannerRetry_.generation;
    platform::AdNetwork* n = network();
    // A replacement takes over where the old banner was wanted: on screen or hidden.
    bool wasShown = bannerView && bannerView->shown();
    // The old view goes, so that a late answer to it can never put a second banner up.
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    if (!n) return;
    bannerView = n->CreateBanner(AndroidBanner, platform::AdSize::FullWidth(), platform::AdPlacement::Bottom);
    bannerView->loadFailed.Subscribe([this](Advert& s, const AdFailure& e) { HandleBannerFailedToLoad(s, e); });
    bannerView->loaded.Subscribe([this](Advert& s, const AdNotice& e) { BannerView_OnAdLoaded(s, e); });
    bannerView->Load(ChildDirectedRequest());
    if (wasShown) bannerView->Show();
}

void AdvertManager::BannerView_OnAdLoaded(Advert&, const AdNotice& e) {
    engine().log().Line("AD BANNER LOADED: " + e.ToString());
    bannerRetry_.delay = kFirstRetryDelay;
}

void AdvertManager::HandleBannerFailedToLoad(Advert&, const AdFailure& e) {
    engine().log().Line("AD BANNER FAILED: " + e.message);
    RetryLater(bannerRetry_, &AdvertManager::RequestBanner);
}

// The second test is needed because RequestBanner leaves the view null when there is no network.
void AdvertManager::ShowBanner() {
    if (!bannerView) RequestBanner();
    if (bannerView) bannerView->Show();
}

void AdvertManager::HideBannerView() {
    if (bannerView) bannerView->Hide();
}

void AdvertManager::DestroyBanner() {
    if (!bannerView) return;
    bannerView->Hide();
    bannerView->Destroy();
    bannerView.reset();
}

// ---- reward video ----

void AdvertManager::SetupRewardBasedVideo() {
    // Needs the network, and must run before the other reward calls have any effect. It ends by
    // starting the first load.
    platform::AdNetwork* n = network();
    if (!n) return;
    if (rewardBasedVideo) {
        // Set up again: the handlers are not doubled.
        rewardBasedVideo->opened.Unsubscribe(rewardSubscriptions_[0]);
        rewardBasedVideo->loadFailed.Unsubscribe(rewardSubscriptions_[1]);
        rewardBasedVideo->rewarded.Unsubscribe(rewardSubscriptions_[2]);
        rewardBasedVideo->closed.Unsubscribe(rewardSubscriptions_[3]);
        rewardBasedVideo->loaded.Unsubscribe(rewardSubscriptions_[4]);
    }
    rewardBasedVideo = &n->SharedRewardVideo();
    platform::RewardVideo& v = *rewardBasedVideo;
    // The slots are fixed: 0 opened, 1 load failed, 2 rewarded, 3 closed, 4 loaded. The
    // unsubscribing above and in OnDestroy relies on the same order.
    rewardSubscriptions_[0] = v.opened.Subscribe([this](Advert& s, const AdNotice& e) { HandleRewardBasedVideoOpened(s, e); });
    rewardSubscriptions_[1] =
        v.loadFailed.Subscribe([this](Advert& s, const AdFailure& e) { HandleRewardBasedVideoFailedToLoad(s, e); });
    rewardSubscriptions_[2] = v.rewarded.Subscribe([this](Advert& s, const AdReward& e) { HandleRewardBasedVideoRewarded(s, e); });
    rewardSubscriptions_[3] = v.closed.Subscribe([this](Advert& s, const AdNotice& e) { HandleRewardBasedVideoClosed(s, e); });
    rewardSubscriptions_[4] = v.loaded.Subscribe([this](Advert& s, const AdNotice& e) { HandleRewardBasedVideoLoaded(s, e); });
    RequestRewardBasedVideo();
}

void AdvertManager::RequestRewardBasedVideo() {
    if (!rewardBasedVideo) return;
    ++rewardRetry_.generation;
    rewardBasedVideo->Load(ChildDirectedRequest(), AndroidReward);
}

void AdvertManager::HandleRewardBasedVideoOpened(Advert&, const AdNotice&) {}

void AdvertManager::HandleRewardBasedVideoLoaded(Advert&, const AdNotice&) { rewardRetry_.delay = kFirstRetryDelay; }

void AdvertManager::HandleRewardBasedVideoFailedToLoad(Advert&, const AdFailure&) {
    RetryLater(rewardRetry_, &AdvertManager::RequestRewardBasedVideo);
}

// Only notes that the reward was earned; subscribers hear of it when the video closes.
void AdvertManager::HandleRewardBasedVideoRewarded(Advert&, const AdReward&) {
    RequestRewardBasedVideo();
    earnedReward = true;
}

// Passes on what was noted since the last ShowReward: true if the reward notice came before this
// one, false if the video closed without it.
void AdvertManager::HandleRewardBasedVideoClosed(Advert&, const AdNotice&) {
    RequestRewardBasedVideo();
    _OnRewardVideoDone.Raise(earnedReward);
}

bool AdvertManager::IsRewardAvailable() {
    engine().log().Line("ADVERTS: IsRewardAvailable");
    if (!rewardBasedVideo) return false;
    return rewardBasedVideo->IsLoaded();
}

void AdvertManager::ShowReward() {
    engine().log().Line("ADVERTS: ShowReward");
    if (IsRewardAvailable()) {
        // Cleared for each showing, so a reward from an earlier video is not reported again. When
        // no video is loaded the old value stays and nothing is raised.
        earnedReward = false;
        rewardBasedVideo->Show();
    }
}

// ---- retries ----

void AdvertManager::RetryLater(Retry& retry, void (AdvertManager::*request)()) {
    // The present delay is used and the doubled one kept for the next failure: 1, 2, 4, 8, 16, 32,
    // then 60 s, since 64 is over the limit.
    float wait = retry.delay;
    retry.delay = std::min(retry.delay * 2, kLongestRetryDelay);
    StartRoutine(RetryAfter(wait, retry, retry.generation, request));
}

// The generation is taken by value when the load fails and compared after the wait. If it was 3
// and a show has since made a new request, the member is 4 and this retry does nothing. The Retry
// is held by reference across the wait, so it must be a member of the manager and not a local.
platform::Routine AdvertManager::RetryAfter(float seconds, Retry& retry, uint64_t generation,
                                            void (AdvertManager::*request)()) {
    co_await platform::Wait(seconds);
    // Asked for again meanwhile (a show, a close): that request stands in for this retry.
    if (retry.generation == generation) (this->*request)();
}

}  // namespace adverts
