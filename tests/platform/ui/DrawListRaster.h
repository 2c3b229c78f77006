/*
 * Paints a draw list into an array of float colours on the CPU. Draw takes the batches in list
 * order and passes each three indices to Triangle, which finds the covered pixels, interpolates
 * colour and texture coordinates, and reads the texture through Sample. Each triangle is blended
 * over what the array already holds, so later ones cover earlier ones.
 */
#pragma once
// A small software rasteriser for interface draw lists, so that tests can look at
// the pixels the renderer would produce without any GPU.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/UiDrawList.h"

namespace bttest {

struct Raster {
    int width = 0, height = 0;
    std::vector<float> rgba;  // row 0 at the bottom, like the screen's pixels

    // The background is opaque, and its alpha stays 1 because blending writes only the three
    // colour channels.
    Raster(int w, int h, float r = 0, float g = 0, float b = 0) : width(w), height(h), rgba(size_t(w) * h * 4) {
        for (size_t i = 0; i < rgba.size(); i += 4) { rgba[i] = r; rgba[i + 1] = g; rgba[i + 2] = b; rgba[i + 3] = 1; }
    }
    // Points at four floats; x and y are not range-checked.
    const float* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }

    static void Sample(const platform::CpuTexture& t, float u, float v, float out[4]) {
        // Texel centres lie at half positions: with width 4, u = 0.5 gives x = 1.5, an even mix of
        // texels 1 and 2. Past an edge, the clamp below repeats the border texel.
        float x = u * t.width - 0.5f, y = v * t.height - 0.5f;
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        float fx = x - x0, fy = y - y0;
        for (int c = 0; c < 4; ++c) out[c] = 0;
        for (int k = 0; k < 4; ++k) {
            int xi = std::clamp(x0 + (k & 1), 0, t.width - 1), yi = std::clamp(y0 + (k >> 1), 0, t.height - 1);
            float w = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
            const uint8_t* p = &t.rgba[(size_t(yi) * t.width + xi) * 4];
            for (int c = 0; c < 4; ++c) out[c] += w * p[c] / 255.f;
        }
    }

    // Draws every batch in order with alpha blending.
    void Draw(const platform::UiDrawList& list) {
        // The i + 2 bound leaves out an incomplete triple at the end.
        for (const auto& b : list.batches)
            for (uint32_t i = b.firstIndex; i + 2 < b.firstIndex + b.indexCount; i += 3)
                Triangle(*b.texture, list.vertices[list.indices[i]], list.vertices[list.indices[i + 1]],
                         list.vertices[list.indices[i + 2]]);
    }

    void Triangle(const platform::CpuTexture& tex, const platform::UiVertex& a, const platform::UiVertex& b,
                  const platform::UiVertex& c) {
        // Twice the signed area. Dividing by it makes inside weights positive for either winding,
        // so both are drawn.
        float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::abs(area) < 1e-12f) return;
        // Clipping the box to the raster keeps writes in bounds; a triangle wholly outside gives
        // an empty loop.
        int minX = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        int maxX = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        int minY = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        int maxY = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                // Pixel centres nudged off the exact diagonals that two triangles of a quad share.
                float px = x + 0.5f + 1e-4f, py = y + 0.5f + 2e-4f;
                float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float u = w0 * a.u + w1 * b.u + w2 * c.u, v = w0 * a.v + w1 * b.v + w2 * c.v;
                float t[4];
                Sample(tex, u, v, t);
                float col[4] = {(w0 * a.r + w1 * b.r + w2 * c.r) / 255.f * t[0], (w0 * a.g + w1 * b.g + w2 * c.g) / 255.f * t[1],
                                (w0 * a.b + w1 * b.b + w2 * c.b) / 255.f * t[2], (w0 * a.a + w1 * b.a + w2 * c.a) / 255.f * t[3]};
                float* d = &rgba[(size_t(y) * width + x) * 4];
                // Colour is not premultiplied: white at alpha 0.25 over black gives 0.25.
                for (int k = 0; k < 3; ++k) d[k] = col[k] * col[3] + d[k] * (1 - col[3]);
            }
    }
};

}  // namespace bttest
