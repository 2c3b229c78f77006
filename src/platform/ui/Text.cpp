/*
 * Lays out a label's text for its box and paints the resulting glyphs from the glyph atlas. Paint
 * asks Layout for the placed glyphs, and Layout rebuilds them only when one of the inputs in its
 * key has changed. With best fit on, a text too large for the box is searched for the largest
 * fitting size, and plain text that overflows even at the smallest size is cut with an ellipsis.
 * The label's own colour and the outline are applied while painting, so changing them does not
 * cause a new layout.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    t.Field("bestFit", &Text::bestFit);
    t.Field("minFontSize", &Text::minFontSize).Positive().Max(1000);
}

namespace {
bool Fits(const TextLayoutResult& r, Vec2 box) {
    constexpr float kSlack = 0.5f;  // rounding in the layout must not shrink a text that fits
    return r.extent.x <= box.x + kSlack && r.extent.y <= box.y + kSlack;
}
}  // namespace

const TextLayoutResult& Text::Layout(Vec2 box, float canvasScale) {
    // Whatever influences the layout must be part of this key; a new layout field left out of it
    // would go on showing the old result. The returned reference points to the cached member,
    // which the next rebuild replaces.
    Key k{text, rich, wrap, bestFit, fontSize, minFontSize, lineSpacing, canvasScale, alignment, box};
    if (laidOut_ && k == key_) return layout_;
    TextStyle style;
    style.alignment = alignment;
    style.wrap = wrap;
    style.lineSpacing = lineSpacing;
    style.box = box;
    style.pixelsPerUnit = canvasScale;
    const FontFace& face = FontFace::Interface();
    auto build = [&](float size, const std::string& s) {
        // Keeps the size positive even when code has set the field directly, outside the limits
        // given in Describe.
        style.fontSize = size > 0 ? size : 1;
        return TextLayout::Build(face, rich ? RichText::Parse(s) : RichText::Plain(s), style);
    };
    fittedSize_ = fontSize;
    shown_ = text;
    layout_ = build(fontSize, text);
    // A minimum above fontSize is lowered to it, so best fit only ever shrinks a text.
    const float least = std::min(minFontSize, fontSize);
    if (bestFit && !Fits(layout_, box) && least > 0) {
        // The largest size that fits, to a quarter of a unit. A text's extent grows about in
        // step with its size, so the first try is the size that scales it into the box.
        constexpr float kStep = 0.25f;
        auto fitsAt = [&](float size, TextLayoutResult& out) {
            out = build(size, text);
            return Fits(out, box);
        };
        const Vec2 ext = layout_.extent;
        // At font size 40, an extent of 400 by 50 in a box of 200 by 50 gives 40 * min(0.5, 1) =
        // 20. The small floor avoids dividing by a zero extent.
        float guess = fontSize * std::min(box.x / std::max(ext.x, 1e-3f), box.y / std::max(ext.y, 1e-3f));
        guess = std::clamp(guess, least, fontSize);
        // From here on `lo` moves up only to sizes that fit, and `hi` is an upper bound for the
        // search; fontSize itself is already known to overflow.
        float lo = least, hi = fontSize;
        bool found = false;
        TextLayoutResult best, r;
        if (fitsAt(guess, r)) {
            lo = guess;
            best = std::move(r);
            found = true;
            // Tries a little above a good guess to narrow the range: after 20 fits, 23 is tried,
            // and if it fails only 20 to 23 is left to search.
            hi = std::min(fontSize, guess * 1.15f);
            if (hi - lo > kStep && fitsAt(hi, r)) {
                lo = hi;
                best = std::move(r);
                hi = fontSize;
            }
        } else {
            hi = guess;
            if (fitsAt(least, r)) {
                lo = least;
                best = std::move(r);
                found = true;
            }
        }
        if (found) {
            // Each turn halves the range, so a gap of 3 units takes four layouts. `best` always
            // belongs to `lo`, which saves building it again at the end.
            while (hi - lo > kStep) {
                float mid = (lo + hi) * 0.5f;
                if (fitsAt(mid, r)) {
                    lo = mid;
                    best = std::move(r);
                } else {
                    hi = mid;
                }
            }
        } else {
            lo = least;
            // Rich text is not shortened, since a cut by characters could land inside a tag; it is
            // laid out whole at the smallest size.
            if (!rich) {
                // Even the smallest size overflows: the longest start of the text that fits with
                // an ellipsis, found by halving over its character boundaries.
                std::vector<size_t> ends;
                // A byte of the form 10xxxxxx continues a UTF-8 character, so no cut may fall
                // before it. For "aé", three bytes long, the ends are 1 and 3.
                for (size_t i = 1; i <= text.size(); ++i)
                    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
                // Takes a count of characters, not bytes. Spaces before the cut are dropped, so
                // "Hello " becomes "Hello...", and a count of 0 leaves the bare ellipsis.
                auto shortened = [&](size_t n) {
                    std::string cut = text.substr(0, n ? ends[n - 1] : 0);
                    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
                    return cut + "...";
                };
                // The whole text is already known to overflow, which makes it a valid upper end.
                // Zero characters is accepted without a test, as the last resort.
                size_t good = 0, over = ends.size();  // `good` characters fit; `over` do not
                while (over - good > 1) {
                    size_t mid = (good + over) / 2;
                    if (Fits(build(lo, shortened(mid)), box)) good = mid;
                    else over = mid;
                }
                shown_ = shortened(good);
                best = build(lo, shown_);
            } else {
                best = build(lo, text);
            }
        }
        fittedSize_ = lo;
        layout_ = std::move(best);
    }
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

    // Returns false only when the atlas has no place for the glyph. One without pixels, such as a
    // space, counts as drawn.
    auto draw = [&](const PlacedGlyph& g, int extra, Color c) {
        const AtlasGlyph* ag = atlas.Glyph(font, g.codepoint, g.bucket, g.boldDilation + extra);
        if (!ag) return false;
        if (ag->rect.w == 0) return true;
        // Glyph offsets are in bitmap pixels and are scaled to canvas units: at 0.5 units per
        // pixel, a top of 20 lies 10 units above the pen.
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
            // An outline 2 units wide at 0.5 units per pixel grows the letter by 4 pixels. The
            // clamp keeps a thin outline visible and bounds the size of the grown bitmap.
            int px = std::clamp(static_cast<int>(std::lround(outlineWidth / g.unitsPerPixel)), 1, 24);
            // The call to draw stands before `&& ok` so that one failed glyph does not stop the
            // remaining ones from being drawn.
            ok = draw(g, px, oc) && ok;
        }
    }
    for (const PlacedGlyph& g : lay.glyphs) {
        // A run's colour keeps its own alpha multiplied by the label's, so coloured words fade
        // together with the rest.
        Color c = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * base.a} : base;
        ok = draw(g, 0, c) && ok;
    }
    if (!ok) p.MarkAtlasFull();
}

}  // namespace platform
