#include "platform/ads/DemoInterstitial.h"

#include "platform/ads/DemoAdNetwork.h"

namespace platform {

DemoInterstitial::DemoInterstitial(DemoAdNetwork& network, std::string unit)
    : Interstitial(network, std::move(unit)), demo_(network) {}

void DemoInterstitial::OnLoad(uint64_t load, const AdRequest&) {
    auto outcome = demo_.DecideLoad(unit());
    std::weak_ptr<Advert> weak = weak_from_this();
    demo_.After(outcome.latency, [weak, load, failure = outcome.failure] {
        auto self = std::static_pointer_cast<DemoInterstitial>(weak.lock());
        if (!self) return;
        if (failure.empty()) self->ReportLoaded(load);
        else self->ReportLoadFailed(load, failure);
    });
}

void DemoInterstitial::OnShow() {
    demo_.BeginFullScreen(shared_from_this());
    ReportOpened();
}

void DemoInterstitial::Close() {
    const DemoAdNetwork::FullScreen* up = demo_.fullScreen();
    // Only the advert on screen closes, and only once.
    if (destroyed() || !up || up->advert.lock().get() != this) return;
    demo_.EndFullScreen(this);
    ReportClosed();
}

void DemoInterstitial::OnDestroyed() { demo_.EndFullScreen(this); }

}  // namespace platform
