#pragma once
#include "platform/ads/Advert.h"

namespace platform {

// A full-screen advert shown between levels. Each one is loaded once and shown once: after
// Show it is no longer loaded, and "closed" comes when the player shuts it.
class Interstitial : public Advert {
public:
    bool IsLoaded() const { return loaded_; }
    bool showing() const { return showing_; }

    void Load(const AdRequest& request);
    // Does nothing unless an advert is loaded.
    void Show();
    // Takes the advert away (off the screen, too); no event comes after it.
    void Destroy();

protected:
    Interstitial(AdNetwork& network, std::string unit) : Advert(network, AdFormat::Interstitial, std::move(unit)) {}
    virtual void OnLoad(uint64_t load, const AdRequest& request) = 0;
    void OnShow() override = 0;
    virtual void OnDestroyed() {}
};

}  // namespace platform
