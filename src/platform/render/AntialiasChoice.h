#pragma once
#include <string_view>

namespace platform {

// How many samples a picture's pixels get. A GPU multisamples cheaply, so it gets 4; a
// software renderer (Mesa's llvmpipe) spends nearly as long again on each frame for them, so
// it gets none and the renderer smooths the edges afterwards instead. BADGETRAIL_MSAA=N in
// the environment forces N samples (0 for none); BADGETRAIL_SMOOTHING=0 or 1 turns the
// smoothing off or on whatever the samples.
class AntialiasChoice {
public:
    static constexpr int kGpuSamples = 4;

    // From the context's GL_RENDERER string.
    static bool SoftwareRenderer(std::string_view glRenderer);
    // The samples for that renderer, or `forced` when it is 0 or more.
    static int Samples(std::string_view glRenderer, int forced);
    // BADGETRAIL_MSAA as a sample count; -1 when unset or not a count from 0 to 16.
    static int Forced();
    static int Parse(const char* text);
    // BADGETRAIL_SMOOTHING: 0 off, 1 on, -1 when unset (smoothing where there are no samples).
    static int SmoothingForced();
};

}  // namespace platform
