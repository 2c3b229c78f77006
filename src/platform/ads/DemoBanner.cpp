/*
 * Passes a banner's loads to the demo network to answer, and reports a tap as opened and then
 * closed unless the banner is destroyed.
 */
#include "platform/ads/DemoBanner.h"

#include "platform/ads/DemoAdNetwork.h"

namespace platform {

DemoBanner::DemoBanner(DemoAdNetwork& network, std::string unit, AdSize size, AdPlacement placement)
    : BannerView(network, std::move(unit), size, placement), demo_(network) {}

void DemoBanner::OnLoad(uint64_t load, const AdRequest&) { demo_.AnswerLoad(*this, load); }

void DemoBanner::Tapped() {
    if (destroyed()) return;
    ReportOpened();
    ReportClosed();
}

}  // namespace platform
