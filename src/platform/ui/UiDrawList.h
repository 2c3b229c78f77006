#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/CpuTexture.h"

namespace platform {

// What the interface hands the renderer each frame: indexed triangles in screen
// pixels (origin bottom left, y up), texture coordinates normalised (v = 0 at a
// texture's row 0), colours not premultiplied and multiplied with the texel, one
// colour for all corners of a quad (the renderer does not blend them across it).
// Drawn in batch order with ordinary alpha blending (src alpha, one minus src
// alpha), no depth test, after all cameras. The renderer gets it from
// `engine.system<InterfaceSystem>()->drawList()`.
struct UiVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

struct UiBatch {
    const CpuTexture* texture;   // never null
    uint32_t firstIndex, indexCount;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiBatch> batches;

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

}  // namespace platform
