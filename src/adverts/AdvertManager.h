#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/Multicast.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace platform {
class AdNetwork;
class Advert;
class BannerView;
class Interstitial;
class RewardVideo;
struct AdNotice;
struct AdFailure;
struct AdReward;
template <class C>
class TypeBuilder;
}  // namespace platform

namespace flow {
class GameManager;
}

namespace adverts {

// The one way the game reaches the advertising network. Sits on "GameScripts" beside the
// game manager: starts the network, keeps one banner and one interstitial requested, offers
// a reward video, and tells subscribers when an interstitial is over and when a reward
// video has closed. Every request is marked as directed at children, since our players are.
// A failed load is tried again after a wait that doubles from 1 s up to a minute.
class AdvertManager : public platform::Component {
public:
    using OnInterstitalDone = std::function<void()>;
    using OnRewardVideoDone = std::function<void(bool watchedAll)>;

    // Set by SetScene; not read here.
    flow::GameManager* manager = nullptr;
    // Ids from the advertising service, one copy for the class, from the scene data (the
    // reward slots are not in use: "NA"). Only the Android ad units are read, on every platform.
    static inline std::string AndroidApp;
    static inline std::string AndroidBanner;
    static inline std::string AndroidInterstitial;
    static inline std::string AndroidReward = "NA";
    static inline std::string iOSApp;
    static inline std::string iOSBanner;
    static inline std::string iOSInterstitial;
    static inline std::string iOSReward = "NA";
    std::shared_ptr<platform::Interstitial> interstitial;
    std::shared_ptr<platform::BannerView> bannerView;
    platform::RewardVideo* rewardBasedVideo = nullptr;  // the network's own; not set up until asked
    bool earnedReward = false;

private:
    platform::Multicast<bool> _OnRewardVideoDone;
    platform::Multicast<> _OnInterstitialDone;

public:
    static void Describe(platform::TypeBuilder<AdvertManager>& t);

    // Where the game subscribes to (and unsubscribes from) the notifications.
    platform::Multicast<bool>::Access OnRewardVideoDoneEvent() { return platform::Multicast<bool>::Access(_OnRewardVideoDone); }
    platform::Multicast<>::Access OnInterstitialDoneEvent() { return platform::Multicast<>::Access(_OnInterstitialDone); }

    void SetScene(flow::GameManager* _scene);
    void RequestBanner();
    void ShowBanner();
    void HideBannerView();
    void DestroyBanner();
    void RequestInterstitial();
    bool IsInterstitialdAvailable();
    // After every call the interstitial-done notification comes exactly once: before the
    // call returns when nothing can be shown, or when the player closes the advert.
    void ShowInterstitial();
    void SetupRewardBasedVideo();
    void RequestRewardBasedVideo();
    bool IsRewardAvailable();
    void ShowReward();

    // The network's events.
    void HandleOnAdLoaded(platform::Advert& sender, const platform::AdNotice& e);
    void HandleOnAdFailedToLoad(platform::Advert& sender, const platform::AdFailure& e);
    void HandleOnAdClosed(platform::Advert& sender, const platform::AdNotice& e);
    void HandleBannerFailedToLoad(platform::Advert& sender, const platform::AdFailure& e);
    void BannerView_OnAdLoaded(platform::Advert& sender, const platform::AdNotice& e);
    void HandleRewardBasedVideoOpened(platform::Advert& sender, const platform::AdNotice& e);
    void HandleRewardBasedVideoLoaded(platform::Advert& sender, const platform::AdNotice& e);
    void HandleRewardBasedVideoFailedToLoad(platform::Advert& sender, const platform::AdFailure& e);
    void HandleRewardBasedVideoRewarded(platform::Advert& sender, const platform::AdReward& e);
    void HandleRewardBasedVideoClosed(platform::Advert& sender, const platform::AdNotice& e);

    // Waits before a failed load is tried again: the first, and the longest.
    static constexpr float kFirstRetryDelay = 1.f;
    static constexpr float kLongestRetryDelay = 60.f;

    void Start() override;
    void OnDestroy() override;

private:
    // The back-off of one kind of advert. A newer request makes a waiting retry void.
    struct Retry {
        float delay = kFirstRetryDelay;
        uint64_t generation = 0;
    };
    void RetryLater(Retry& retry, void (AdvertManager::*request)());
    platform::Routine RetryAfter(float seconds, Retry& retry, uint64_t generation, void (AdvertManager::*request)());
    void RaiseInterstitialDone();
    platform::AdNetwork* network();

    Retry bannerRetry_;
    Retry interstitialRetry_;
    Retry rewardRetry_;
    bool interstitialShowing_ = false;  // shown, and its done notification still owed
    platform::SubscriptionId rewardSubscriptions_[5] = {};
    bool toldNoNetwork_ = false;
};

}  // namespace adverts
