#pragma once
#include "platform/ads/Advert.h"

namespace platform {

// The network's one reward video. Each load names its ad unit; a load made while another
// is on its way replaces it, and one made while a video plays fetches the next video.
// Watching to the end brings "rewarded" before "closed".
class RewardVideo : public Advert {
public:
    Multicast<Advert&, const AdNotice&> started;
    Multicast<Advert&, const AdReward&> rewarded;

    bool IsLoaded() const { return loaded_; }
    bool showing() const { return showing_; }

    void Load(const AdRequest& request, const std::string& unit);
    // Does nothing unless a video is loaded.
    void Show();

protected:
    explicit RewardVideo(AdNetwork& network) : Advert(network, AdFormat::RewardVideo, "") {}
    virtual void OnLoad(uint64_t load, const AdRequest& request) = 0;
    void OnShow() override = 0;
    void ReportStarted();
    void ReportRewarded(const std::string& type, double amount);
    void MarkDestroyed() override;
};

}  // namespace platform
