#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/FontFace.h"
#include "platform/ui/GlyphAtlas.h"

using namespace platform;

namespace {

uint8_t AlphaAt(const GlyphAtlas& a, int x, int y) { return a.texture().rgba[(size_t(y) * a.width() + x) * 4 + 3]; }

bool Overlap(const AtlasRect& a, const AtlasRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::vector<uint8_t> Copy(const GlyphAtlas& a, const AtlasRect& r) {
    std::vector<uint8_t> out;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) out.push_back(AlphaAt(a, x, y));
    return out;
}

}  // namespace

// Filling the atlas with glyphs of many sizes grows it; nothing placed overlaps anything else,
// and what was there before a growth is still there, at the same texels.
TEST(GlyphAtlas, GlyphsAndShapesNeverOverlapAndSurviveGrowth) {
    GlyphAtlas atlas;
    const FontFace& font = FontFace::Interface();
    std::vector<AtlasRect> placed;
    AtlasRect white{int(atlas.whiteX()) - 2, int(atlas.whiteY()) - 2, 4, 4};
    placed.push_back(white);
    for (float r : {3.f, 10.f, 30.f, 60.f, 100.f}) {
        const AtlasCorner& c = atlas.Corner(r);
        EXPECT_GE(c.radius, std::min(r, 128.f));
        placed.push_back({c.x, c.y, 2 * c.radius + 2, 2 * c.radius + 2});
        // Solid in the middle, empty at the outer corner.
        EXPECT_EQ(AlphaAt(atlas, c.x + c.radius, c.y + c.radius), 255);
        EXPECT_EQ(AlphaAt(atlas, c.x, c.y), 0);
    }
    EXPECT_EQ(&atlas.Corner(500), &atlas.Corner(100));  // the largest shape serves every bigger corner
    const AtlasCorner& soft = atlas.SoftCorner();
    placed.push_back({soft.x, soft.y, 2 * soft.radius + 2, 2 * soft.radius + 2});

    const AtlasGlyph* first = atlas.Glyph(font, 'g', GlyphAtlas::BucketFor(40), 0);
    ASSERT_NE(first, nullptr);
    AtlasRect firstRect = first->rect;
    std::vector<uint8_t> before = Copy(atlas, firstRect);
    int startSize = atlas.width();
    for (int bucket = GlyphAtlas::BucketFor(14); bucket <= GlyphAtlas::BucketFor(150); bucket += 3)
        for (uint32_t cp = 'A'; cp <= 'z'; ++cp)
            if (const AtlasGlyph* g = atlas.Glyph(font, cp, bucket, cp % 3)) {
                if (g->rect.w > 0) placed.push_back(g->rect);
            }
    EXPECT_GT(atlas.width(), startSize);
    EXPECT_EQ(Copy(atlas, firstRect), before);
    for (size_t i = 0; i < placed.size(); ++i) {
        const AtlasRect& a = placed[i];
        ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= atlas.width() && a.y + a.h <= atlas.height()) << i;
        for (size_t j = i + 1; j < placed.size(); ++j) ASSERT_FALSE(Overlap(a, placed[j])) << i << " and " << j;
    }
}

// A full atlas answers no glyph instead of overwriting; cleared, it takes glyphs again and
// its shapes are still there.
TEST(GlyphAtlas, AFullAtlasRefusesGlyphsUntilCleared) {
    GlyphAtlas atlas;
    const FontFace& font = FontFace::Interface();
    int big = GlyphAtlas::bucketCount() - 1;
    bool refused = false;
    for (uint32_t cp = 0x21; cp < 0x250 && !refused; ++cp)
        for (int d = 0; d < 4 && !refused; ++d)
            if (!atlas.Glyph(font, cp, big, d)) refused = true;
    ASSERT_TRUE(refused);
    EXPECT_EQ(atlas.width(), GlyphAtlas::kMaxSize);
    uint64_t generation = atlas.generation();
    atlas.Clear();
    EXPECT_EQ(atlas.generation(), generation + 1);
    EXPECT_EQ(atlas.glyphCount(), 0u);
    EXPECT_NE(atlas.Glyph(font, 'A', big, 0), nullptr);
    const AtlasCorner& c = atlas.Corner(20);
    EXPECT_EQ(AlphaAt(atlas, c.x + c.radius, c.y + c.radius), 255);
}
