#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/FontFace.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

using namespace platform;

namespace {

TextRun Plain(std::string text, bool bold = false, float size = 0) { return TextRun{std::move(text), false, {}, bold, size}; }
TextRun Colored(std::string text, unsigned rgb, bool bold = false, float size = 0) {
    return TextRun{std::move(text), true, Color::Hex(rgb), bold, size};
}

std::string Describe(const std::vector<TextRun>& runs) {
    std::string s;
    for (auto& r : runs) {
        s += "[" + r.text + "|" + (r.bold ? "b" : "") + (r.hasColor ? "c" : "") +
             (r.size > 0 ? std::to_string(int(r.size)) : "") + "]";
    }
    return s;
}

}  // namespace

TEST(RichText, TagsBecomeRunsAndAnythingElseStaysText) {
    struct Case {
        const char* in;
        std::vector<TextRun> want;
    } cases[] = {
        {"plain words", {Plain("plain words")}},
        {"<color=#ff0000>red</color> after", {Colored("red", 0xff0000), Plain(" after")}},
        {"<color=orange>named</color>", {Colored("named", 0xffa500)}},
        {"<color=\"#00ff00\">quoted</color>", {Colored("quoted", 0x00ff00)}},
        {"<color=#0000ff80>see-through</color>", {TextRun{"see-through", true, {0, 0, 1, 128 / 255.f}, false, 0}}},
        {"a <b>bold</b> word", {Plain("a "), Plain("bold", true), Plain(" word")}},
        {"<size=60>big</size>", {Plain("big", false, 60)}},
        {"<b>all <color=#ff0000>red <size=20>small</size></color> back</b>",
         {Plain("all ", true), Colored("red ", 0xff0000, true), Colored("small", 0xff0000, true, 20), Plain(" back", true)}},
        // nested colours give the outer one back when the inner closes
        {"<color=#ff0000>r<color=#0000ff>b</color>r</color>",
         {Colored("r", 0xff0000), Colored("b", 0x0000ff), Colored("r", 0xff0000)}},
        // a close ends its own tag even when another opened inside is still open
        {"<b>x<color=#ff0000>y</b>z</color>", {Plain("x", true), Colored("y", 0xff0000, true), Colored("z", 0xff0000)}},
        {"<i>unknown</i> tags", {Plain("<i>unknown</i> tags")}},
        {"stray </b> close", {Plain("stray </b> close")}},
        {"<color=notacolour>x</color>", {Plain("<color=notacolour>x</color>")}},
        {"<size=-4>x</size>", {Plain("<size=-4>x</size>")}},
        {"1 < 2 and 3 > 2", {Plain("1 < 2 and 3 > 2")}},
        {"<b>never closed", {Plain("never closed", true)}},
        {"a < <b>b</b>", {Plain("a < "), Plain("b", true)}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto got = RichText::Parse(c.in);
        EXPECT_EQ(got, c.want) << c.in << "\n  got:  " << Describe(got) << "\n  want: " << Describe(c.want);
    }
}

TEST(TextLayout, Utf8DecodesLatinOneAndReplacesMalformedBytes) {
    struct Case {
        std::string in;
        std::vector<uint32_t> want;
    } cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},       // été
        {"\xC3\x9F\xC3\xBF", {0xDF, 0xFF}},             // ß ÿ
        {"\xE2\x82\xAC", {0x20AC}},                     // €
        {"\xF0\x9F\x94\xA5", {0x1F525}},                // four bytes
        {"\xC3", {0xFFFD}},                             // cut short
        {"\xC3(", {0xFFFD, '('}},                       // bad continuation
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                 // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},     // a surrogate
        {"\xFF", {0xFFFD}},
    };
    for (const auto& c : cases) EXPECT_EQ(TextLayout::DecodeUtf8(c.in), c.want) << c.in;
}

TEST(TextLayout, TheEmbeddedFontCoversLatinOne) {
    const FontFace& f = FontFace::Interface();
    ASSERT_TRUE(f.ok());
    for (uint32_t cp = 0x21; cp <= 0xFF; ++cp) {
        if (cp >= 0x7F && cp <= 0xA0) continue;
        EXPECT_TRUE(f.HasGlyph(cp)) << std::hex << cp;
        if (cp == 0xAD) continue;  // the soft hyphen has no ink
        EXPECT_GT(f.Rasterise(cp, 40).width, 0) << std::hex << cp;
    }
    EXPECT_LT(f.Kerning('A', 'V', 100), 0);  // pairs are kerned from the font
}

// Glyphs are never drawn from a noticeably smaller bitmap than the size on screen, nor
// blown up: every size from small labels to big titles gets a bucket within 8 % above it.
TEST(TextLayout, EveryPixelSizeIsDrawnFromABucketJustAboveIt) {
    for (float px = 12; px <= 160; px += 0.37f) {
        float b = GlyphAtlas::BucketSize(GlyphAtlas::BucketFor(px));
        EXPECT_GE(b, px - 0.25f) << px;
        EXPECT_LE(b / px, 1.085f) << px;
    }
}

TEST(TextLayout, LinesWrapAtSpacesAndAlign) {
    const FontFace& f = FontFace::Interface();
    const float size = 40;
    float word = f.Advance('W', size) * 3;  // "WWW"
    float space = f.Advance(' ', size);
    struct Case {
        const char* text;
        float width;
        bool wrap;
        int wantLines;
    } cases[] = {
        {"WWW WWW WWW", word * 3 + space * 2 + 1, true, 1},
        {"WWW WWW WWW", word * 2 + space + 1, true, 2},
        {"WWW WWW WWW", word + 1, true, 3},
        {"WWW WWW WWW", word + 1, false, 1},
        {"WWWWWWWWW", word + 1, true, 3},  // a word longer than the line breaks where it must
        {"WWW\nWWW", 10000, true, 2},
        {"WWW\n\nWWW", 10000, true, 3},
        {"WWW   WWW", word + 1, true, 2},  // the spaces at the break take no room
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle st;
        st.fontSize = size;
        st.box = {c.width, 500};
        st.wrap = c.wrap;
        st.alignment = TextAlignment::UpperLeft;
        auto lay = TextLayout::Build(f, {Plain(c.text)}, st);
        EXPECT_EQ(lay.lines, c.wantLines);
        if (c.wrap) {
            EXPECT_LE(lay.extent.x, c.width + 1e-3f);
        }
        // Every glyph starts on one of the lines, top down, a line height apart.
        float lineHeight = f.Ascent(size) + f.Descent(size) + f.LineGap(size);
        for (auto& g : lay.glyphs) {
            float line = (500 - f.Ascent(size) - g.pen.y) / lineHeight;
            EXPECT_NEAR(line, std::round(line), 1e-3f);
        }
    }

    // Alignment moves the line inside the box; the middle of the block is the box's middle.
    TextStyle st;
    st.fontSize = size;
    st.box = {600, 300};
    for (int a = 0; a < 9; ++a) {
        st.alignment = static_cast<TextAlignment>(a);
        auto lay = TextLayout::Build(f, {Plain("WWW")}, st);
        ASSERT_EQ(lay.glyphs.size(), 3u);
        float left = lay.glyphs.front().pen.x;
        float wantLeft = AlignmentColumn(st.alignment) == 0 ? 0 : AlignmentColumn(st.alignment) == 1 ? (600 - word) / 2 : 600 - word;
        EXPECT_NEAR(left, wantLeft, 1e-3f) << a;
        float top = lay.glyphs.front().pen.y + f.Ascent(size);
        float height = f.Ascent(size) + f.Descent(size);
        float wantTop = AlignmentRow(st.alignment) == 0 ? 300 : AlignmentRow(st.alignment) == 1 ? (300 + height) / 2 : height;
        EXPECT_NEAR(top, wantTop, 1e-3f) << a;
    }
}

TEST(TextLayout, RunsKeepTheirSizeBoldnessAndColour) {
    const FontFace& f = FontFace::Interface();
    TextStyle st;
    st.fontSize = 30;
    st.box = {2000, 400};
    st.pixelsPerUnit = 2;  // a big screen: glyphs come from 60 px buckets
    auto lay = TextLayout::Build(f, RichText::Parse("a<size=90>b</size><b><color=#ff0000>c</color></b>"), st);
    ASSERT_EQ(lay.glyphs.size(), 3u);
    EXPECT_NEAR(GlyphAtlas::BucketSize(lay.glyphs[0].bucket) / 60.f, 1, 0.085f);
    EXPECT_NEAR(GlyphAtlas::BucketSize(lay.glyphs[1].bucket) / 180.f, 1, 0.085f);
    EXPECT_NEAR(lay.glyphs[1].unitsPerPixel * GlyphAtlas::BucketSize(lay.glyphs[1].bucket), 90, 1e-3f);
    EXPECT_EQ(lay.glyphs[0].boldDilation, 0);
    EXPECT_GT(lay.glyphs[2].boldDilation, 0);
    EXPECT_TRUE(lay.glyphs[2].hasColor);
    EXPECT_FALSE(lay.glyphs[0].hasColor);
    // The pen moves by the font's advances (with kerning) at each run's size.
    EXPECT_NEAR(lay.glyphs[1].pen.x - lay.glyphs[0].pen.x, f.Advance('a', 30), 1e-3f);
    // One line: all on the baseline of the tallest run.
    EXPECT_EQ(lay.glyphs[0].pen.y, lay.glyphs[1].pen.y);
    EXPECT_NEAR(lay.extent.y, f.Ascent(90) + f.Descent(90), 1e-3f);
}

// Best fit keeps a text that fits at its size, shrinks one that does not to the largest size
// that fits, and shortens it with an ellipsis when even the smallest size is too big.
TEST(Text, BestFitShrinksToTheBoxThenEndsInAnEllipsis) {
    const FontFace& f = FontFace::Interface();
    const std::string words = "Swipe left and right to navigate";
    float wide = 0;
    for (char c : words) wide += f.Advance(static_cast<unsigned char>(c), 40);
    struct Case {
        const char* name;
        bool wrap;
        Vec2 box;
        float minSize;
        bool shrinks, ellipsis;
    } cases[] = {
        {"fits as it is", false, {wide + 20, 80}, 12, false, false},
        {"one line, half the width", false, {wide / 2, 80}, 12, true, false},
        {"wrapped, too low for two lines", true, {wide * 0.6f, 60}, 12, true, false},
        {"too narrow even at the smallest size", false, {wide / 5, 80}, 30, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text t;
        t.text = words;
        t.fontSize = 40;
        t.wrap = c.wrap;
        t.bestFit = true;
        t.minFontSize = c.minSize;
        const TextLayoutResult& lay = t.Layout(c.box, 1);
        EXPECT_LE(lay.extent.x, c.box.x + 0.5f);
        EXPECT_LE(lay.extent.y, c.box.y + 0.5f);
        EXPECT_EQ(t.fittedFontSize() < 40, c.shrinks);
        EXPECT_GE(t.fittedFontSize(), c.minSize);
        if (c.shrinks && !c.ellipsis) {
            // The largest size that fits: a little bigger would not.
            Text bigger;
            bigger.text = words;
            bigger.wrap = c.wrap;
            bigger.fontSize = t.fittedFontSize() + 0.5f;
            const TextLayoutResult& over = bigger.Layout(c.box, 1);
            EXPECT_TRUE(over.extent.x > c.box.x || over.extent.y > c.box.y);
        }
        const std::string& shown = t.shownText();
        EXPECT_EQ(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0, c.ellipsis) << shown;
        if (!c.ellipsis) {
            EXPECT_EQ(shown, words);
        }
    }
    // Without best fit nothing changes, however small the box.
    Text plain;
    plain.text = words;
    plain.fontSize = 40;
    plain.wrap = false;
    EXPECT_GT(plain.Layout({wide / 4, 20}, 1).extent.x, wide / 4);
    EXPECT_EQ(plain.fittedFontSize(), 40);
}
