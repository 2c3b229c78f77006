#pragma once
#include <string>

namespace platform {

// How the demo advert network behaves; set from the command line's --ads.
struct DemoAdSettings {
    bool off = false;           // no connection: every load fails with "Network error"
    double fill = 1.0;          // share of loads that bring an advert, 0..1
    double latencyMin = 0.5;    // seconds of game time before a load answers
    double latencyMax = 1.5;
    double closeAfter = 2.0;    // seconds before a full-screen advert can be closed
    double videoSeconds = 5.0;  // length of a reward video

    // "off", "on", or a comma list of fill=F and latency=S or latency=MIN-MAX; empty keeps
    // the defaults. Answers false with a message naming the bad part.
    static bool Parse(const std::string& text, DemoAdSettings& out, std::string& error);
};

}  // namespace platform
