/*
 * Settles sample count and smoothing from the renderer's name and two environment variables, with
 * -1 standing for no choice made.
 */
#include "platform/render/AntialiasChoice.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace platform {

bool AntialiasChoice::SoftwareRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software", "gdi generic"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

int AntialiasChoice::Samples(std::string_view glRenderer, int forced) {
    if (forced >= 0) return forced;
    return SoftwareRenderer(glRenderer) ? 0 : kGpuSamples;
}

int AntialiasChoice::Parse(const char* text) {
    if (!text || !*text) return -1;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    // The whole text must be a number: "4" gives 4, while "4x" stops at the x and gives -1, as
    // does 17.
    if (*end != 0 || n < 0 || n > 16) return -1;
    return static_cast<int>(n);
}

int AntialiasChoice::Forced() { return Parse(std::getenv("BADGETRAIL_MSAA")); }

int AntialiasChoice::SmoothingForced() {
    int n = Parse(std::getenv("BADGETRAIL_SMOOTHING"));
    // Parse's range still applies, so 2 means on but 17 counts as unset.
    return n < 0 ? -1 : (n ? 1 : 0);
}

}  // namespace platform
