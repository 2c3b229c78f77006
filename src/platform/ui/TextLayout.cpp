/*
 * Text runs become placed glyphs in stages: Build decodes each run into one flat item list,
 * measures advances and kerning, cuts the list into lines, stacks their baselines, then aligns the
 * lines and emits the glyphs. Lines and kerning refer to items by index, so the list must stay
 * unchanged once it is filled. Lengths are in canvas units with y upward; pixels matter only for
 * picking atlas buckets and bold growth. No state survives a call.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/FontFace.h"
#include "platform/ui/GlyphAtlas.h"

namespace platform {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

struct Item {
    uint32_t cp;
    // Index into the runs, used at the end to find the glyph's colour and boldness.
    size_t run;
    float size;       // canvas units
    float advance;    // canvas units, kerning with the previous item on the line included later
    bool space;
    bool newline;
};

struct Line {
    // Half-open range: end is the item the line stopped at, a newline or a breaking space
    // included. Earlier trailing spaces can lie inside it, though width leaves them out.
    size_t begin = 0, end = 0;  // items
    float width = 0;
    float ascent = 0, descent = 0, gap = 0;
};

// Faux bold: glyphs grown by about a 24th of their size, at least a pixel.
int BoldDilation(float bucketPx) { return std::max(1, static_cast<int>(std::lround(bucketPx / 24.f))); }

}  // namespace

std::vector<uint32_t> TextLayout::DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra == 0) { out.push_back(c); ++i; continue; }
        // A sequence cut off by the end of the text is malformed too. Stepping one byte, not the
        // whole sequence, lets decoding pick up at the next valid character.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) { out.push_back(kReplacement); ++i; continue; }
        uint32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            // Each continuation byte adds six bits: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point allowed for each length. Overlong forms fail here: 0xC0 0x80 decodes
        // to 0, below 0x80. Surrogates and values above 0x10FFFF are refused as well.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

TextLayoutResult TextLayout::Build(const FontFace& face, const std::vector<TextRun>& runs, const TextStyle& style) {
    TextLayoutResult res;
    // Bold widths are divided by this, so a zero or negative scale falls back to 1.
    const float ppu = style.pixelsPerUnit > 1e-6f ? style.pixelsPerUnit : 1.f;

    // The glyphs with their sizes and advances.
    std::vector<Item> items;
    for (size_t r = 0; r < runs.size(); ++r) {
        float size = runs[r].size > 0 ? runs[r].size : style.fontSize;
        float boldExtra = 0;
        if (runs[r].bold) {
            float bucketPx = GlyphAtlas::BucketSize(GlyphAtlas::BucketFor(size * ppu));
            // Converts the growth from bucket pixels to canvas units, so bold glyphs do not run
            // into each other. With a 48-pixel bucket and size 24, growth is 2 pixels, or 1 unit.
            boldExtra = BoldDilation(bucketPx) * (size * ppu / bucketPx) / ppu;
        }
        for (uint32_t cp : DecodeUtf8(runs[r].text)) {
            // Dropping the carriage return makes a CR LF pair a single line break.
            if (cp == '\r') continue;
            Item it{cp, r, size, 0, false, false};
            if (cp == '\n') {
                it.newline = true;
            } else if (cp == '\t') {
                // A tab is a space four times as wide, so lines can break at it and it leaves no
                // ink.
                it.cp = ' ';
                it.space = true;
                it.advance = face.Advance(' ', size) * 4;
            } else {
                if (cp != ' ' && !face.HasGlyph(cp)) it.cp = face.HasGlyph(kReplacement) ? kReplacement : '?';
                it.space = it.cp == ' ';  // a no-break space is a glyph without ink, never a break
                it.advance = face.Advance(it.cp, size) + (it.space ? 0 : boldExtra);
            }
            items.push_back(it);
        }
    }

    // Kerning between neighbours of one size.
    std::vector<float> kern(items.size(), 0.f);
    // kern[i] is the adjustment before item i. It stays 0 for the first item, around newlines and
    // where the size changes.
    for (size_t i = 1; i < items.size(); ++i)
        if (!items[i].newline && !items[i - 1].newline && items[i].size == items[i - 1].size)
            kern[i] = face.Kerning(items[i - 1].cp, items[i].cp, items[i].size);

    // Breaking into lines.
    std::vector<Line> lines;
    const float maxWidth = style.box.x;
    size_t i = 0;
    // The <= gives text ending in a newline its last, empty line: "a\n" makes two lines.
    while (i <= items.size()) {
        Line line;
        line.begin = i;
        float x = 0;
        size_t lastBreak = static_cast<size_t>(-1);  // index of a space we may break at
        size_t j = i;
        bool hardBreak = false;
        for (; j < items.size(); ++j) {
            const Item& it = items[j];
            if (it.newline) { hardBreak = true; break; }
            float k = j > i ? kern[j] : 0.f;
            // Spaces never start a wrap; they may hang past the edge. The j > i test keeps a glyph
            // wider than the box on its own line, without which the loop would never advance. With
            // 10-unit glyphs and a 65-unit box, "aaa bbb" overflows at the last b (70) and goes
            // back to the space, giving "aaa" and "bbb".
            if (style.wrap && !it.space && j > i && x + k + it.advance > maxWidth + 1e-3f) {
                if (lastBreak != static_cast<size_t>(-1)) j = lastBreak;  // break at the last space
                break;
            }
            if (it.space) lastBreak = j;
            x += k + it.advance;
        }
        line.end = j;
        // Spaces at the end of a wrapped line take no room.
        size_t visibleEnd = line.end;
        while (visibleEnd > line.begin && items[visibleEnd - 1].space) --visibleEnd;
        float w = 0;
        for (size_t m = line.begin; m < visibleEnd; ++m) w += (m > line.begin ? kern[m] : 0.f) + items[m].advance;
        line.width = w;
        float maxSize = 0;
        for (size_t m = line.begin; m < line.end; ++m) maxSize = std::max(maxSize, items[m].size);
        // An empty line has no glyph to measure, so it takes the height of its newline's run, or
        // the style's size after a final newline.
        if (maxSize == 0) maxSize = line.begin < items.size() ? items[line.begin].size : style.fontSize;
        line.ascent = face.Ascent(maxSize);
        line.descent = face.Descent(maxSize);
        line.gap = face.LineGap(maxSize);
        lines.push_back(line);
        if (j >= items.size()) break;
        // Skip the newline, or the spaces a wrap broke at.
        if (hardBreak) i = j + 1;
        else {
            // A break inside a word skips nothing here, since i already stands on a glyph.
            i = j;
            while (i < items.size() && items[i].space) ++i;
            if (i >= items.size()) break;
        }
    }
    if (items.empty()) lines.clear();
    res.lines = static_cast<int>(lines.size());
    if (lines.empty()) return res;

    // Baselines from the top of the block.
    std::vector<float> baseline(lines.size());
    float y = -lines[0].ascent;
    baseline[0] = y;
    for (size_t l = 1; l < lines.size(); ++l) {
        // Spacing scales the distance between baselines, not the first ascent or last descent, so
        // a single line ignores it. Descent 10, gap 4 and ascent 30 at spacing 1.5 give 66.
        float step = (lines[l - 1].descent + std::max(lines[l - 1].gap, lines[l].gap) + lines[l].ascent) * style.lineSpacing;
        y -= step;
        baseline[l] = y;
    }
    float blockHeight = -(y - lines.back().descent);
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    res.extent = {widest, blockHeight};

    // Height of the block's top edge above the box's bottom. A 40-unit block centred in a 100-unit
    // box gets 70, leaving 30 above and below; a taller block sticks out equally at both ends.
    float top;
    switch (AlignmentRow(style.alignment)) {
        case 0: top = style.box.y; break;
        case 1: top = (style.box.y + blockHeight) * 0.5f; break;
        default: top = blockHeight; break;
    }

    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float x;
        switch (AlignmentColumn(style.alignment)) {
            case 0: x = 0; break;
            case 1: x = (style.box.x - line.width) * 0.5f; break;
            default: x = style.box.x - line.width; break;
        }
        for (size_t m = line.begin; m < line.end; ++m) {
            const Item& it = items[m];
            // The first item's kerning is skipped just as in the width sum; otherwise aligned
            // lines would be shifted.
            if (m > line.begin) x += kern[m];
            if (!it.space) {
                const TextRun& run = runs[it.run];
                PlacedGlyph g;
                g.codepoint = it.cp;
                g.pen = {x, top + baseline[l]};
                g.bucket = GlyphAtlas::BucketFor(it.size * ppu);
                float bucketPx = GlyphAtlas::BucketSize(g.bucket);
                // Scales bucket pixels back to the requested size: 40 units from a 64-pixel bucket
                // is 0.625.
                g.unitsPerPixel = it.size / bucketPx;
                g.boldDilation = run.bold ? BoldDilation(bucketPx) : 0;
                g.hasColor = run.hasColor;
                g.color = run.color;
                res.glyphs.push_back(g);
            }
            x += it.advance;
        }
    }
    return res;
}

}  // namespace platform
