#pragma once
#include "platform/ads/Interstitial.h"

namespace platform {

class DemoAdNetwork;

// The demo network's interstitial: our house advert over the whole screen, with a close
// button that comes up after a short while.
class DemoInterstitial : public Interstitial {
public:
    DemoInterstitial(DemoAdNetwork& network, std::string unit);
    // The player pressed the close button.
    void Close();

protected:
    void OnLoad(uint64_t load, const AdRequest& request) override;
    void OnShow() override;
    void OnDestroyed() override;

private:
    DemoAdNetwork& demo_;
};

}  // namespace platform
