#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextAlignment.h"

namespace platform {

class FontFace;

// What a label asks of the layout.
struct TextStyle {
    float fontSize = 40;           // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1;
    Vec2 box{100, 100};            // the label's rectangle, canvas units
    float pixelsPerUnit = 1;       // the canvas scale factor: picks the glyphs' pixel size
};

// One glyph placed in the label's box, origin at the box's bottom-left.
struct PlacedGlyph {
    uint32_t codepoint = 0;
    Vec2 pen;              // baseline point, canvas units
    int bucket = 0;        // the atlas size bucket it is drawn from
    float unitsPerPixel = 1;  // canvas units per bucket pixel
    int boldDilation = 0;  // bucket pixels the glyph is grown by for bold
    bool hasColor = false;
    Color color;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    int lines = 0;
    Vec2 extent;  // width of the widest line, height of the block
};

// Lays runs out in a box: UTF-8 decoding, advances and kerning from the font,
// word wrapping, explicit line breaks, line heights from the tallest run of each
// line, and the nine alignments.
class TextLayout {
public:
    static TextLayoutResult Build(const FontFace& face, const std::vector<TextRun>& runs, const TextStyle& style);
    // Decodes UTF-8; malformed bytes come out as U+FFFD.
    static std::vector<uint32_t> DecodeUtf8(std::string_view s);
};

}  // namespace platform
