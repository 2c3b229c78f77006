#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// Pixels kept on the CPU for the renderer to upload: RGBA8, not premultiplied,
// row 0 first and sampled at v = 0 (the bottom row of a picture, as GL uploads
// it). Whoever changes the pixels bumps `version` so the renderer knows its GL
// copy is stale; the texture's address is its identity.
struct CpuTexture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 0;
};

}  // namespace platform
