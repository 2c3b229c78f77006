#pragma once
#include "platform/ads/AdSize.h"
#include "platform/ads/Advert.h"

namespace platform {

// A banner strip. It starts hidden; once shown it is on screen whenever it has an advert
// loaded. A new load keeps the advert on screen until the next one arrives.
class BannerView : public Advert {
public:
    AdSize size() const { return size_; }
    AdPlacement placement() const { return placement_; }
    bool shown() const { return shown_; }
    bool isLoaded() const { return loaded_; }

    void Load(const AdRequest& request);
    void Show();
    void Hide();
    // Takes the banner off the screen for good; no event comes after it.
    void Destroy();

protected:
    BannerView(AdNetwork& network, std::string unit, AdSize size, AdPlacement placement)
        : Advert(network, AdFormat::Banner, std::move(unit)), size_(size), placement_(placement) {}
    virtual void OnLoad(uint64_t load, const AdRequest& request) = 0;
    virtual void OnShownChanged() {}
    virtual void OnDestroyed() {}

private:
    AdSize size_;
    AdPlacement placement_;
    bool shown_ = false;
};

}  // namespace platform
