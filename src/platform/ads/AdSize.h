#pragma once

namespace platform {

// How big a banner is. A full-width banner spans the screen and the network picks its
// height for the device; a fixed one has its own size in pixels.
struct AdSize {
    bool fullWidth = true;
    int width = 0, height = 0;  // fixed sizes only

    static AdSize FullWidth() { return {}; }
    static AdSize Fixed(int w, int h) { return {false, w, h}; }
    bool operator==(const AdSize&) const = default;
};

// Where a banner sits on the screen.
enum class AdPlacement { Bottom, Top };

}  // namespace platform
