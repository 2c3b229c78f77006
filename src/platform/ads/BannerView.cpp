/*
 * Passes the game's banner calls on to the backend's hooks, tracing each one first and ignoring
 * them all once the banner is destroyed.
 */
#include "platform/ads/BannerView.h"

namespace platform {

void BannerView::Load(const AdRequest& request) {
    if (destroyed()) return;
    TraceCall("load", {{"childDirected", request.childDirected}});
    OnLoad(BeginLoad(request), request);
}

void BannerView::Show() {
    if (destroyed()) return;
    TraceCall("show");
    shown_ = true;
    OnShownChanged();
}

void BannerView::Hide() {
    if (destroyed()) return;
    TraceCall("hide");
    shown_ = false;
    OnShownChanged();
}

void BannerView::Destroy() {
    if (destroyed()) return;
    TraceCall("destroy");
    shown_ = false;
    // Marked before the hook runs, so OnDestroyed sees the banner hidden, unloaded and without
    // handlers.
    MarkDestroyed();
    OnDestroyed();
}

}  // namespace platform
