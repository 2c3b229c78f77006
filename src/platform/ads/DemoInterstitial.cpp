/*
 * Takes the network's full-screen slot when shown and gives it up when the player closes the
 * advert or it is destroyed.
 */
#include "platform/ads/DemoInterstitial.h"

#include "platform/ads/DemoAdNetwork.h"

namespace platform {

DemoInterstitial::DemoInterstitial(DemoAdNetwork& network, std::string unit)
    : Interstitial(network, std::move(unit)), demo_(network) {}

void DemoInterstitial::OnLoad(uint64_t load, const AdRequest&) { demo_.AnswerLoad(*this, load); }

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

// Ends the showing without ReportClosed, since no event may come after Destroy.
void DemoInterstitial::OnDestroyed() { demo_.EndFullScreen(this); }

}  // namespace platform
