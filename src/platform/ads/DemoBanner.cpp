#include "platform/ads/DemoBanner.h"

#include "platform/ads/DemoAdNetwork.h"

namespace platform {

DemoBanner::DemoBanner(DemoAdNetwork& network, std::string unit, AdSize size, AdPlacement placement)
    : BannerView(network, std::move(unit), size, placement), demo_(network) {}

void DemoBanner::OnLoad(uint64_t load, const AdRequest&) {
    auto outcome = demo_.DecideLoad(unit());
    std::weak_ptr<Advert> weak = weak_from_this();
    demo_.After(outcome.latency, [weak, load, failure = outcome.failure] {
        auto self = std::static_pointer_cast<DemoBanner>(weak.lock());
        if (!self) return;
        if (failure.empty()) self->ReportLoaded(load);
        else self->ReportLoadFailed(load, failure);
    });
}

void DemoBanner::Tapped() {
    if (destroyed()) return;
    ReportOpened();
    ReportClosed();
}

}  // namespace platform
