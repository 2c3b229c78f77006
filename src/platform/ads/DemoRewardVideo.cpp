#include "platform/ads/DemoRewardVideo.h"

#include "platform/ads/DemoAdNetwork.h"

namespace platform {

DemoRewardVideo::DemoRewardVideo(DemoAdNetwork& network) : RewardVideo(network), demo_(network) {}

void DemoRewardVideo::OnLoad(uint64_t load, const AdRequest&) { demo_.AnswerLoad(*this, load); }

void DemoRewardVideo::OnShow() {
    uint64_t show = demo_.BeginFullScreen(shared_from_this());
    ReportOpened();
    ReportStarted();
    std::weak_ptr<Advert> weak = weak_from_this();
    DemoAdNetwork* demo = &demo_;
    demo_.After(demo_.settings().videoSeconds, [weak, show, demo] {
        auto self = std::static_pointer_cast<DemoRewardVideo>(weak.lock());
        const DemoAdNetwork::FullScreen* up = demo->fullScreen();
        // Closed before the end, or a later showing: no reward for this one.
        if (!self || !up || up->showNumber != show) return;
        demo->MarkRewarded(show);
        self->ReportRewarded(kRewardType, kRewardAmount);
    });
}

void DemoRewardVideo::Close() {
    const DemoAdNetwork::FullScreen* up = demo_.fullScreen();
    // Only the advert on screen closes, and only once.
    if (destroyed() || !up || up->advert.lock().get() != this) return;
    demo_.EndFullScreen(this);
    ReportClosed();
}

}  // namespace platform
