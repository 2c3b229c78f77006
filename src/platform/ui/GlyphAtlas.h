#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ui/CpuTexture.h"

namespace platform {

class FontFace;

// A rectangle of texels in the atlas, by row in memory: glyph bitmaps are copied
// with their top row at `y`.
struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A glyph as the atlas holds it, in pixels of its size bucket.
struct AtlasGlyph {
    AtlasRect rect;          // empty for glyphs with no ink (spaces)
    float left = 0, top = 0; // of rect's top-left corner from the pen, y up
    float advance = 0;
};

// A rounded shape for nine-slicing: a disc split at its centre, whose four
// quarters are the corners and whose middle two texels stretch along the edges.
struct AtlasCorner {
    int x = 0, y = 0;   // top-left of the shape's texels (inside the padding)
    int radius = 0;     // texels of one corner
};

// The interface's one texture: a white block for plain colours, rounded corners
// and every glyph the labels need, rasterised on first use for each pixel-size
// bucket so that text stays crisp from small labels to big titles. White with the
// shape in alpha, so vertex colours tint it.
class GlyphAtlas {
public:
    static constexpr int kMaxSize = 2048;
    static constexpr int kCornerSizes[] = {4, 8, 16, 32, 64, 128};
    static constexpr int kSoftRadius = 32;

    GlyphAtlas();

    const CpuTexture& texture() const { return tex_; }
    int width() const { return tex_.width; }
    int height() const { return tex_.height; }
    // Counts clears: a cleared atlas has lost every glyph placed before.
    uint64_t generation() const { return generation_; }

    // The middle of the white block, in texels.
    float whiteX() const { return white_.x + white_.w * 0.5f; }
    float whiteY() const { return white_.y + white_.h * 0.5f; }
    // The sharpest corner shape for a corner radius of this many pixels.
    const AtlasCorner& Corner(float radiusPx) const;
    // A corner that fades out over its whole radius, for soft shadows.
    const AtlasCorner& SoftCorner() const { return soft_; }

    // Pixel-size buckets: rasterising at a few fixed sizes keeps the atlas small
    // while a label is never drawn more than a few percent smaller than its glyphs.
    static int BucketFor(float pixelSize);
    static float BucketSize(int bucket);
    static int bucketCount();

    // The glyph of `codepoint` at a bucket, grown by `dilation` pixels (bold and
    // outlines). Rasterised into the atlas on first use. Null when the atlas is full.
    const AtlasGlyph* Glyph(const FontFace& face, uint32_t codepoint, int bucket, int dilation);
    size_t glyphCount() const { return glyphs_.size(); }
    // Forgets every glyph (the shapes stay) when the atlas is full.
    void Clear();

private:
    bool Place(int w, int h, AtlasRect& out);
    bool Grow();
    void Reset(int size);
    void Blit(const AtlasRect& r, const std::vector<uint8_t>& alpha);
    void MakeShapes();

    struct Shelf {
        int y, h, x;
    };
    CpuTexture tex_;
    std::vector<Shelf> shelves_;
    int shelfTop_ = 0;
    AtlasRect white_;
    std::vector<AtlasCorner> corners_;
    AtlasCorner soft_;
    std::unordered_map<uint32_t, AtlasGlyph> glyphs_;
    uint64_t generation_ = 0;
};

}  // namespace platform
