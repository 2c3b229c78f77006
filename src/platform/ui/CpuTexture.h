#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// Pixels kept on the CPU (RGBA8, rows bottom to top as GL wants them) for the
// renderer to upload. Whoever changes the pixels bumps `version` so the
// renderer knows its GL copy is stale.
struct CpuTexture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 0;
};

}  // namespace platform
