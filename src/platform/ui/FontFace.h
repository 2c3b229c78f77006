#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Metrics of one glyph at one pixel size, in pixels, y up from the baseline.
struct GlyphBitmap {
    int width = 0, height = 0;   // of `coverage`
    int left = 0, top = 0;       // offset of the bitmap's top-left corner from the pen
    float advance = 0;           // pen movement after the glyph
    std::vector<uint8_t> coverage;  // rows top to bottom
};

// A TrueType font (the embedded one unless given other bytes) and what the
// interface asks of it: line metrics, advances, kerning and glyph bitmaps.
class FontFace {
public:
    // The game's embedded font, loaded once.
    static const FontFace& Interface();
    // Bytes must outlive the face. `ok()` tells whether they were a font.
    FontFace(const unsigned char* bytes, size_t size);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    bool ok() const { return ok_; }

    // Sizes are em sizes in any unit; answers are in the same unit.
    float Ascent(float size) const;    // above the baseline, positive
    float Descent(float size) const;   // below the baseline, positive
    float LineGap(float size) const;
    float Advance(uint32_t codepoint, float size) const;
    float Kerning(uint32_t left, uint32_t right, float size) const;
    bool HasGlyph(uint32_t codepoint) const;

    // The glyph drawn at `pixelSize` (em in pixels), antialiased.
    GlyphBitmap Rasterise(uint32_t codepoint, float pixelSize) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
};

}  // namespace platform
