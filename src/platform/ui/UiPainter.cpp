/*
 * Shapes are reduced to quads that are transformed, tinted and appended to the draw list. A frame
 * runs Begin, then SetElement before each element's drawing calls, then End once. Until End,
 * vertices on the atlas hold texel positions while those on other textures are already normalised.
 * Draw order is kept throughout, since blending depends on it.
 */
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GlyphAtlas.h"

namespace platform {

namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

// Only references are kept, so the list, atlas and font must outlive the painter.
UiPainter::UiPainter(UiDrawList& list, GlyphAtlas& atlas, const FontFace& font)
    : list_(list), atlas_(atlas), font_(font) {}

void UiPainter::Begin() {
    list_.Clear();
    quads_ = 0;
    // Cleared so that a repaint reports only its own failures to fit a glyph.
    atlasFull_ = false;
}

void UiPainter::End() {
    const CpuTexture* tex = &atlas_.texture();
    // The size is read here, after painting, so all atlas quads are divided by the same one: texel
    // 128 of 512 becomes 0.25. A second End would divide again.
    float iw = 1.f / static_cast<float>(atlas_.width()), ih = 1.f / static_cast<float>(atlas_.height());
    for (const UiBatch& b : list_.batches) {
        if (b.texture != tex) continue;
        // Every quad's four vertices follow each other; the batch's indices cover them.
        uint32_t firstVertex = list_.indices[b.firstIndex];
        uint32_t lastVertex = list_.indices[b.firstIndex + b.indexCount - 1];
        // Finds the vertex range first because two corners of each quad are indexed twice; scaling
        // through the indices would shrink those corners twice.
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
            firstVertex = std::min(firstVertex, list_.indices[i]);
            lastVertex = std::max(lastVertex, list_.indices[i]);
        }
        for (uint32_t v = firstVertex; v <= lastVertex; ++v) {
            list_.vertices[v].u *= iw;
            list_.vertices[v].v *= ih;
        }
    }
}

void UiPainter::SetElement(const Mat4& m, UiRect rect, float alpha, float canvasScale) {
    m_ = m;
    rect_ = rect;
    alpha_ = alpha;
    canvasScale_ = canvasScale;
    // The determinant is the change in area, so its root is an average scale unaffected by
    // rotation: 2 across and 8 up gives 4. Mirroring makes it negative, hence the abs.
    float det = m.at(0, 0) * m.at(1, 1) - m.at(0, 1) * m.at(1, 0);
    pixelScale_ = std::sqrt(std::abs(det));
}

void UiPainter::Quad(const CpuTexture* tex, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                     float v1, Color c) {
    // Empty and inverted rectangles draw nothing; Grid relies on this to drop cells that have no
    // width or height.
    if (x1 <= x0 || y1 <= y0) return;
    float a = c.a * alpha_;
    if (a <= 0.f) return;
    uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), al = Byte(a);
    // Alpha that rounds to zero would be invisible, so no vertices are spent on it.
    if (al == 0) return;
    auto base = static_cast<uint32_t>(list_.vertices.size());
    auto put = [&](float x, float y, float u, float v) {
        Vec3 w = m_.MultiplyPoint3x4({x, y, 0});
        list_.vertices.push_back({w.x, w.y, u, v, r, g, b, al});
    };
    put(x0, y0, u0, v0);
    put(x1, y0, u1, v0);
    put(x1, y1, u1, v1);
    put(x0, y1, u0, v1);
    auto first = static_cast<uint32_t>(list_.indices.size());
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(base + i);
    // Only the last batch may grow. Joining an earlier one with the same texture would draw this
    // quad beneath what came between.
    if (!list_.batches.empty() && list_.batches.back().texture == tex) list_.batches.back().indexCount += 6;
    else list_.batches.push_back({tex, first, 6});
    ++quads_;
}

void UiPainter::Fill(UiRect r, Color c) {
    // All four corners sample one white point, so plain fills share the atlas texture and can
    // batch with text.
    float wx = atlas_.whiteX(), wy = atlas_.whiteY();
    Quad(&atlas_.texture(), r.min.x, r.min.y, r.max.x, r.max.y, wx, wy, wx, wy, c);
}

void UiPainter::Textured(const CpuTexture* tex, UiRect r, UiRect uv, Color c) {
    if (!tex) return;
    Quad(tex, r.min.x, r.min.y, r.max.x, r.max.y, uv.min.x, uv.min.y, uv.max.x, uv.max.y, c);
}

// Coordinates go in as texels and must not be normalised by the caller, as End does that.
void UiPainter::AtlasTexels(UiRect r, float tx0, float rowAtBottom, float tx1, float rowAtTop, Color c) {
    Quad(&atlas_.texture(), r.min.x, r.min.y, r.max.x, r.max.y, tx0, rowAtBottom, tx1, rowAtTop, c);
}

void UiPainter::Grid(const CpuTexture* tex, const float xs[4], const float ys[4], const float us[4], const float vs[4],
                     Color c) {
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            Quad(tex, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], c);
}

void UiPainter::Corner(UiRect r, float radius, float blur, bool soft, Color c) {
    float w = r.width(), h = r.height();
    if (w <= 0 || h <= 0) return;
    // Corners cannot take more than half a side: radius 16 in a 100 by 20 box becomes 10, and the
    // middle row vanishes.
    float rad = std::min({radius + blur, w * 0.5f, h * 0.5f});
    // A corner under half a screen pixel would not show, so a plain fill replaces nine cells.
    if (rad * pixelScale_ < 0.5f && !soft) {
        Fill(r, c);
        return;
    }
    // The hard corner is requested at its on-screen size; the soft one is a single shape stretched
    // to fit.
    const AtlasCorner& k = soft ? atlas_.SoftCorner() : atlas_.Corner(rad * pixelScale_);
    float x = static_cast<float>(k.x), y = static_cast<float>(k.y), K = static_cast<float>(k.radius);
    // Texels: corner quarter, the flat middle (between the two core texels' centres), corner
    // quarter. The shape is symmetric, so which way its rows run does not matter.
    const float us[4] = {x, x + K + 0.5f, x + K + 1.5f, x + 2 * K + 2};
    // With K = 8 the stops lie 0, 8.5, 9.5 and 18 texels from the shape's edge.
    const float vs[4] = {y, y + K + 0.5f, y + K + 1.5f, y + 2 * K + 2};
    const float xs[4] = {r.min.x, r.min.x + rad, r.max.x - rad, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + rad, r.max.y - rad, r.max.y};
    Grid(&atlas_.texture(), xs, ys, us, vs, c);
}

void UiPainter::RoundedRect(UiRect r, float radius, Color c) {
    if (radius <= 0) {
        Fill(r, c);
        return;
    }
    Corner(r, radius, 0, false, c);
}

void UiPainter::SoftRect(UiRect r, float radius, float blur, Color c) {
    if (blur <= 0) {
        RoundedRect(r, radius, c);
        return;
    }
    Corner(r, radius, blur, true, c);
}

void UiPainter::Sliced(const CpuTexture* tex, UiRect r, float borderTexels, float borderUnits, Color c) {
    // Besides null, this keeps the divisions below from meeting a zero size.
    if (!tex || tex->width <= 0 || tex->height <= 0) return;
    float w = r.width(), h = r.height();
    float b = std::min({borderUnits, w * 0.5f, h * 0.5f});
    // A 16-texel border on a 64-texel picture is 0.25. The cap at 0.5 stops opposite borders from
    // overlapping, as the half-side limit does for the rectangle.
    float bu = std::min(borderTexels / tex->width, 0.5f), bv = std::min(borderTexels / tex->height, 0.5f);
    const float xs[4] = {r.min.x, r.min.x + b, r.max.x - b, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + b, r.max.y - b, r.max.y};
    const float us[4] = {0, bu, 1 - bu, 1};
    const float vs[4] = {0, bv, 1 - bv, 1};
    Grid(tex, xs, ys, us, vs, c);
}

}  // namespace platform
