/*
 * Traces load and destroy calls and passes them to the subclass hooks, ignoring both once
 * destroyed; showing is left to the base.
 */
#include "platform/ads/Interstitial.h"

namespace platform {

void Interstitial::Load(const AdRequest& request) {
    if (destroyed()) return;
    TraceCall("load", {{"childDirected", request.childDirected}});
    OnLoad(BeginLoad(request), request);
}

void Interstitial::Show() { ShowFullScreen(); }

void Interstitial::Destroy() {
    if (destroyed()) return;
    TraceCall("destroy");
    MarkDestroyed();
    OnDestroyed();
}

}  // namespace platform
