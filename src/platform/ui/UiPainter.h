#pragma once
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiRect.h"

namespace platform {

class GlyphAtlas;
class FontFace;

// Writes the triangles of interface elements into a draw list. Graphics draw in
// their own local space (canvas units, the pivot at the origin); the painter
// carries them to screen pixels, fades them with the alpha inherited from canvas
// groups and batches neighbours that share a texture.
class UiPainter {
public:
    UiPainter(UiDrawList& list, GlyphAtlas& atlas, const FontFace& font);

    void Begin();
    // Turns atlas texel coordinates into texture coordinates of the atlas's final size.
    void End();

    // The element about to paint.
    void SetElement(const Mat4& localToWorld, UiRect rect, float alpha, float canvasScale);
    const UiRect& rect() const { return rect_; }
    // Screen pixels per canvas unit of the canvas (without animated scales).
    float canvasScale() const { return canvasScale_; }
    // Screen pixels per local unit of the element, every scale included.
    float pixelScale() const { return pixelScale_; }
    GlyphAtlas& atlas() { return atlas_; }
    const FontFace& font() const { return font_; }

    void Fill(UiRect r, Color c);
    // A whole texture or part of it; uv.min is the bottom left (rows run bottom up).
    void Textured(const CpuTexture* texture, UiRect r, UiRect uv, Color c);
    // Part of the atlas by texel rectangle: the rows r.min.y samples and r.max.y samples.
    void AtlasTexels(UiRect r, float tx0, float rowAtBottom, float tx1, float rowAtTop, Color c);
    // A rectangle with round corners of `radius` local units, antialiased.
    void RoundedRect(UiRect r, float radius, Color c);
    // A rounded rectangle whose edge fades out over `blur` local units, for shadows.
    void SoftRect(UiRect r, float radius, float blur, Color c);
    // A picture stretched by its middle: `borderTexels` of each edge of the
    // picture keep `borderUnits` of local size.
    void Sliced(const CpuTexture* texture, UiRect r, float borderTexels, float borderUnits, Color c);

    size_t quads() const { return quads_; }
    // A glyph did not fit into the atlas: the frame is painted again on a cleared one.
    void MarkAtlasFull() { atlasFull_ = true; }
    bool atlasFull() const { return atlasFull_; }

private:
    // Nine-slice: x and y breakpoints in local units (left to right, bottom to top)
    // with the texture coordinates at each.
    void Grid(const CpuTexture* texture, const float xs[4], const float ys[4], const float us[4], const float vs[4],
              Color c);
    // (x0, y0) samples (u0, v0); (x1, y1) samples (u1, v1).
    void Quad(const CpuTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
              float v1, Color c);
    void Corner(UiRect r, float radius, float blur, bool soft, Color c);

    UiDrawList& list_;
    GlyphAtlas& atlas_;
    const FontFace& font_;
    Mat4 m_;
    UiRect rect_;
    float alpha_ = 1;
    float canvasScale_ = 1;
    float pixelScale_ = 1;
    size_t quads_ = 0;
    bool atlasFull_ = false;
};

}  // namespace platform
