#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/UiPainter.h"

namespace platform {

void Text::Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize).Positive().Max(1000);
    t.Field("alignment", &Text::alignment);
    t.Field("rich", &Text::rich);
    t.Field("wrap", &Text::wrap);
    t.Field("lineSpacing", &Text::lineSpacing).Positive().Max(10);
    Graphic::DescribeGraphic(t);
    t.Field("outlineColor", &Text::outlineColor);
    t.Field("outlineWidth", &Text::outlineWidth).Range(0, 50);
}

const TextLayoutResult& Text::Layout(Vec2 box, float canvasScale) {
    Key k{text, rich, wrap, fontSize, lineSpacing, canvasScale, alignment, box};
    if (laidOut_ && k == key_) return layout_;
    TextStyle style;
    style.fontSize = fontSize > 0 ? fontSize : 1;
    style.alignment = alignment;
    style.wrap = wrap;
    style.lineSpacing = lineSpacing;
    style.box = box;
    style.pixelsPerUnit = canvasScale;
    layout_ = TextLayout::Build(FontFace::Interface(), rich ? RichText::Parse(text) : RichText::Plain(text), style);
    key_ = std::move(k);
    laidOut_ = true;
    return layout_;
}

void Text::Paint(UiPainter& p) {
    if (text.empty()) return;
    const UiRect box = p.rect();
    const TextLayoutResult& lay = Layout(box.size(), p.canvasScale());
    const Color base = drawColor();
    GlyphAtlas& atlas = p.atlas();
    const FontFace& font = p.font();

    auto draw = [&](const PlacedGlyph& g, int extra, Color c) {
        const AtlasGlyph* ag = atlas.Glyph(font, g.codepoint, g.bucket, g.boldDilation + extra);
        if (!ag) return false;
        if (ag->rect.w == 0) return true;
        float u = g.unitsPerPixel;
        float x0 = box.min.x + g.pen.x + ag->left * u;
        float y1 = box.min.y + g.pen.y + ag->top * u;
        UiRect q{{x0, y1 - ag->rect.h * u}, {x0 + ag->rect.w * u, y1}};
        // The bitmap's first row (its top) went into the atlas at rect.y.
        p.AtlasTexels(q, static_cast<float>(ag->rect.x), static_cast<float>(ag->rect.y + ag->rect.h),
                      static_cast<float>(ag->rect.x + ag->rect.w), static_cast<float>(ag->rect.y), c);
        return true;
    };

    bool ok = true;
    if (outlineWidth > 0 && outlineColor.a > 0) {
        // All outlines first, so that no outline covers a neighbouring letter.
        Color oc = outlineColor.WithAlpha(outlineColor.a * base.a);
        for (const PlacedGlyph& g : lay.glyphs) {
            int px = std::clamp(static_cast<int>(std::lround(outlineWidth / g.unitsPerPixel)), 1, 24);
            ok = draw(g, px, oc) && ok;
        }
    }
    for (const PlacedGlyph& g : lay.glyphs) {
        Color c = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * base.a} : base;
        ok = draw(g, 0, c) && ok;
    }
    if (!ok) p.MarkAtlasFull();
}

}  // namespace platform
