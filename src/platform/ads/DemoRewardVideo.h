#pragma once
#include "platform/ads/RewardVideo.h"

namespace platform {

class DemoAdNetwork;

// The demo network's reward video: a countdown over the whole screen. Watched to the end it
// grants one star; closed early it grants nothing.
class DemoRewardVideo : public RewardVideo {
public:
    static constexpr const char* kRewardType = "star";
    static constexpr double kRewardAmount = 1;

    explicit DemoRewardVideo(DemoAdNetwork& network);
    // The player pressed the close button.
    void Close();

protected:
    void OnLoad(uint64_t load, const AdRequest& request) override;
    void OnShow() override;

private:
    DemoAdNetwork& demo_;
};

}  // namespace platform
