/*
 * Packs glyphs and rounded shapes into one square RGBA texture and reports where each lies. Glyph
 * looks in its map first; a miss is rasterised at the bucket's size, dilated if asked, given a
 * spot by Place and written by Blit. When no shelf has room, Grow doubles the texture without
 * moving anything; at kMaxSize Glyph returns null, and the caller clears and paints again. Clear
 * drops the stored glyphs, so pointers from Glyph must not be kept across it.
 */
#include "platform/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/FontFace.h"

namespace platform {

namespace {

constexpr int kStartSize = 1024;
constexpr int kPad = 1;           // empty texels around every entry keep filtering from bleeding
// The largest value that fits the five bits Glyph's key gives to the dilation.
constexpr int kMaxDilation = 31;

// Bucket sizes grow by 8 %: a label is drawn at most that much smaller than its glyphs.
const std::vector<float>& Buckets() {
    static const std::vector<float> sizes = [] {
        std::vector<float> s;
        float v = 6;
        while (v < 400) {
            s.push_back(std::round(v * 4) / 4);  // quarter pixels: stb takes any size
            // The running value stays unrounded so that rounding errors do not pile up: the list
            // starts 6, 6.5, 7, 7.5.
            v *= 1.08f;
        }
        return s;
    }();
    return sizes;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Grows a coverage bitmap by `r` pixels with a round brush, keeping its soft edge.
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& src, int w, int h, int r, int& ow, int& oh) {
    ow = w + 2 * r;
    oh = h + 2 * r;
    std::vector<uint8_t> out(static_cast<size_t>(ow) * oh, 0);
    std::vector<int> dxs, dys;
    std::vector<float> weights;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            // Full weight inside the radius, falling to zero across the rim: with r = 1 the direct
            // neighbours get 1.5 - 1 = 0.5 and the diagonal ones about 0.09.
            float wgt = Clamp01(r + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
            if (wgt <= 0) continue;
            dxs.push_back(dx);
            dys.push_back(dy);
            weights.push_back(wgt);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t c = src[static_cast<size_t>(y) * w + x];
            if (!c) continue;
            for (size_t k = 0; k < weights.size(); ++k) {
                // Needs no bounds check: offsets run from -r to r, and the output is r larger on
                // each side.
                int ox = x + r + dxs[k], oy = y + r + dys[k];
                uint8_t v = static_cast<uint8_t>(c * weights[k] + 0.5f);
                uint8_t& d = out[static_cast<size_t>(oy) * ow + ox];
                // The maximum, not the sum, so that overlapping brush stamps do not harden the
                // soft edge.
                if (v > d) d = v;
            }
        }
    return out;
}

}  // namespace

GlyphAtlas::GlyphAtlas() { Reset(kStartSize); }

int GlyphAtlas::BucketFor(float pixelSize) {
    const auto& b = Buckets();
    // The smallest bucket not noticeably smaller than the size asked for.
    auto it = std::lower_bound(b.begin(), b.end(), pixelSize - 0.25f);
    if (it == b.end()) return static_cast<int>(b.size()) - 1;
    return static_cast<int>(it - b.begin());
}

float GlyphAtlas::BucketSize(int bucket) {
    const auto& b = Buckets();
    return b[static_cast<size_t>(std::clamp(bucket, 0, static_cast<int>(b.size()) - 1))];
}

int GlyphAtlas::bucketCount() { return static_cast<int>(Buckets().size()); }

// Leaves generation_ alone; Clear raises it. Shelves and corners must be emptied before
// MakeShapes, which places through the former and appends to the latter.
void GlyphAtlas::Reset(int size) {
    tex_.width = tex_.height = size;
    tex_.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    // White everywhere with the shapes in alpha: filtering never darkens an edge.
    for (size_t i = 0; i < tex_.rgba.size(); i += 4) tex_.rgba[i] = tex_.rgba[i + 1] = tex_.rgba[i + 2] = 255;
    ++tex_.version;
    shelves_.clear();
    shelfTop_ = 0;
    glyphs_.clear();
    corners_.clear();
    MakeShapes();
}

void GlyphAtlas::Clear() {
    Reset(tex_.width);
    ++generation_;
}

// Takes the lowest shelf that is tall enough and has width left, or opens a new one. A 10x10 entry
// needs 12x12 with padding and accepts shelves 12 to 18 high; the upper limit keeps small entries
// from wasting tall shelves.
bool GlyphAtlas::Place(int w, int h, AtlasRect& out) {
    int pw = w + 2 * kPad, ph = h + 2 * kPad;
    if (pw > tex_.width) return false;
    Shelf* best = nullptr;
    for (auto& s : shelves_)
        if (s.h >= ph && s.h <= ph + ph / 3 + 2 && s.x + pw <= tex_.width && (!best || s.h < best->h)) best = &s;
    if (!best) {
        if (shelfTop_ + ph > tex_.height) return false;
        shelves_.push_back({shelfTop_, ph, 0});
        shelfTop_ += ph;
        // Taken only after push_back, which may move the shelves in memory.
        best = &shelves_.back();
    }
    out = {best->x + kPad, best->y + kPad, w, h};
    best->x += pw;
    return true;
}

// Entries keep their texel positions, and old shelves gain room on the right. Coordinates divided
// by the old size no longer hold.
bool GlyphAtlas::Grow() {
    if (tex_.width >= kMaxSize) return false;
    int old = tex_.width, size = old * 2;
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    for (int y = 0; y < old; ++y)
        std::copy_n(tex_.rgba.begin() + static_cast<ptrdiff_t>(y) * old * 4, old * 4,
                    px.begin() + static_cast<ptrdiff_t>(y) * size * 4);
    tex_.rgba = std::move(px);
    tex_.width = tex_.height = size;
    ++tex_.version;
    return true;
}

// Writes alpha only, leaving the colour white; `alpha` must hold r.w * r.h bytes.
void GlyphAtlas::Blit(const AtlasRect& r, const std::vector<uint8_t>& alpha) {
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            tex_.rgba[(static_cast<size_t>(r.y + y) * tex_.width + r.x + x) * 4 + 3] =
                alpha[static_cast<size_t>(y) * r.w + x];
    ++tex_.version;
}

void GlyphAtlas::MakeShapes() {
    // The shapes always fit: the first size holds them with room to spare for glyphs.
    auto place = [&](int w, int h) {
        AtlasRect r;
        while (!Place(w, h, r) && Grow()) {}
        return r;
    };
    AtlasRect r = place(4, 4);
    white_ = r;
    Blit(r, std::vector<uint8_t>(16, 255));
    // A rounded square of corner radius k around a flat 2x2 core; coverage is the
    // distance to the core, antialiased over one texel.
    auto shape = [&](int k, bool soft) {
        int n = 2 * k + 2;
        std::vector<uint8_t> a(static_cast<size_t>(n) * n);
        float lo = static_cast<float>(k), hi = static_cast<float>(k + 2);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                // Zero between lo and hi, so the core and the straight edges get no distance on
                // that axis.
                float dx = std::max({lo - px, 0.f, px - hi}), dy = std::max({lo - py, 0.f, py - hi});
                float d = std::sqrt(dx * dx + dy * dy);
                float c;
                if (soft) {
                    // A smoothstep from 1 at the core to 0 at distance k, passing 0.5 halfway.
                    float t = Clamp01(d / k);
                    c = 1 - t * t * (3 - 2 * t);
                } else {
                    // For k = 4, the texel centred at (1.5, 1.5) lies 3.54 from the core and gets
                    // 0.96; the outermost one at (0.5, 0.5) lies 4.95 away and gets 0.
                    c = Clamp01(k - d + 0.5f);
                }
                a[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>(std::lround(c * 255));
            }
        AtlasRect at = place(n, n);
        Blit(at, a);
        return AtlasCorner{at.x, at.y, k};
    };
    for (int k : kCornerSizes) corners_.push_back(shape(k, false));
    soft_ = shape(kSoftRadius, true);
}

const AtlasCorner& GlyphAtlas::Corner(float radiusPx) const {
    // The sizes ascend, so the first match is the smallest that suffices: 20 picks 32, and
    // anything above 128 falls back to 128.
    for (const auto& c : corners_)
        if (c.radius >= radiusPx) return c;
    return corners_.back();
}

const AtlasGlyph* GlyphAtlas::Glyph(const FontFace& face, uint32_t cp, int bucket, int dilation) {
    bucket = std::clamp(bucket, 0, bucketCount() - 1);
    dilation = std::clamp(dilation, 0, kMaxDilation);
    // 21 bits of code point, 6 of bucket, 5 of dilation. The bucket list must stay within 64
    // entries or keys would collide.
    uint32_t key = (cp & 0x1FFFFFu) | (static_cast<uint32_t>(bucket) << 21) | (static_cast<uint32_t>(dilation) << 27);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    GlyphBitmap bm = face.Rasterise(cp, BucketSize(bucket));
    AtlasGlyph g;
    g.advance = bm.advance;
    if (bm.width > 0) {
        std::vector<uint8_t> cov = std::move(bm.coverage);
        int w = bm.width, h = bm.height;
        if (dilation > 0) cov = Dilate(cov, bm.width, bm.height, dilation, w, h);
        AtlasRect r;
        while (!Place(w, h, r)) {
            if (!Grow()) return nullptr;  // the caller clears and starts over
        }
        Blit(r, cov);
        g.rect = r;
        // Dilation adds its width on every side, so the corner moves left and, with y up, higher.
        g.left = static_cast<float>(bm.left - dilation);
        g.top = static_cast<float>(bm.top + dilation);
    }
    // Glyphs without ink are stored too, so a space is rasterised once. Map entries stay put when
    // others are added, so the pointer lasts until the map is cleared.
    return &glyphs_.emplace(key, g).first->second;
}

}  // namespace platform
