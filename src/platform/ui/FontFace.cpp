/*
 * Measures and rasterises the glyphs of a TrueType font through stb_truetype. The constructor
 * parses the bytes and sets ok_ last; without it the metrics answer from fixed fractions of the
 * size and Rasterise returns an empty bitmap. Metrics and bitmaps share the one factor from
 * Impl::Scale, so spacing and pixels agree.
 */
#include "platform/ui/FontFace.h"

#include <cmath>

#include "platform/ui/EmbeddedFont.h"

// The rasteriser lives in this file only; static keeps its symbols from meeting
// any other copy of the library linked into the game.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace platform {

struct FontFace::Impl {
    stbtt_fontinfo info{};
    float unitsPerEm = 1000;
    int ascent = 0, descent = 0, lineGap = 0;
    // Pixels per font unit for an em of `size` pixels: with 1000 units per em, size 20 gives 0.02,
    // and an advance of 500 units becomes 10 pixels.
    float Scale(float size) const { return size / unitsPerEm; }
};

const FontFace& FontFace::Interface() {
    static const FontFace face(kInterfaceFont, kInterfaceFont_size);
    return face;
}

// stb_truetype keeps a pointer to the bytes instead of copying them, so they must outlive this
// object.
FontFace::FontFace(const unsigned char* bytes, size_t size) : impl_(std::make_unique<Impl>()) {
    if (!bytes || size < 12) return;
    int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, bytes, offset)) return;
    // One em at scale 1 is unitsPerEm font units.
    impl_->unitsPerEm = 1.f / stbtt_ScaleForMappingEmToPixels(&impl_->info, 1.f);
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
    ok_ = true;
}

FontFace::~FontFace() = default;

float FontFace::Ascent(float size) const { return ok_ ? impl_->ascent * impl_->Scale(size) : size * 0.8f; }
// The font counts descent as negative below the baseline; the sign is turned so that callers get a
// depth.
float FontFace::Descent(float size) const { return ok_ ? -impl_->descent * impl_->Scale(size) : size * 0.2f; }
float FontFace::LineGap(float size) const { return ok_ ? impl_->lineGap * impl_->Scale(size) : 0.f; }

float FontFace::Advance(uint32_t cp, float size) const {
    if (!ok_) return size * 0.5f;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &adv, &lsb);
    return adv * impl_->Scale(size);
}

float FontFace::Kerning(uint32_t left, uint32_t right, float size) const {
    if (!ok_) return 0;
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right)) *
           impl_->Scale(size);
}

// Index 0 is the font's missing-glyph shape.
bool FontFace::HasGlyph(uint32_t cp) const { return ok_ && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

GlyphBitmap FontFace::Rasterise(uint32_t cp, float pixelSize) const {
    GlyphBitmap g;
    if (!ok_) return g;
    float scale = impl_->Scale(pixelSize);
    // Set before the empty-box return, so that a space still moves the pen.
    g.advance = Advance(cp, pixelSize);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&impl_->info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return g;  // a space
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.left = x0;
    // The box's y grows downwards from the baseline: a y0 of -12 becomes a top 12 pixels above it.
    g.top = -y0;
    g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
    stbtt_MakeCodepointBitmap(&impl_->info, g.coverage.data(), g.width, g.height, g.width, scale, scale,
                              static_cast<int>(cp));
    return g;
}

}  // namespace platform
