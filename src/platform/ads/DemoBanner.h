#pragma once
#include "platform/ads/BannerView.h"

namespace platform {

class DemoAdNetwork;

// The demo network's banner: a house advert strip.
class DemoBanner : public BannerView {
public:
    DemoBanner(DemoAdNetwork& network, std::string unit, AdSize size, AdPlacement placement);
    // The player touched it: our house adverts open and close without leaving the game.
    void Tapped();

protected:
    void OnLoad(uint64_t load, const AdRequest& request) override;

private:
    DemoAdNetwork& demo_;
};

}  // namespace platform
