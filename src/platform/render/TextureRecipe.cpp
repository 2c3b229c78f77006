/*
 * Turns a short JSON recipe into a square RGBA texture. Read checks and stores the fields;
 * texture() makes the pixels at first need and Generate makes them at once, both through Make,
 * which asks the art cache first and runs Fill when the piece is not there. Fill works out a texel
 * from its position, the fields and a seeded hash, so the result does not depend on how rows are
 * shared out. The filling_ lock guards the making, and generated_ is raised only after texture_ is
 * complete.
 */
#include "platform/render/TextureRecipe.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/ArtCache.h"
#include "platform/render/AssetJson.h"
#include "platform/render/ParallelRows.h"
#include "platform/services/ScopedTimer.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;
const std::array<const char*, 10> kKinds = {"noise", "wood", "stripes", "rings", "water",
                                            "checker", "gradient", "speckle", "dot", "clouds"};

uint32_t Hash(uint32_t x) {
    x ^= x >> 16; x *= 0x7feb352dU; x ^= x >> 15; x *= 0x846ca68bU; x ^= x >> 16;
    return x;
}
float Lattice(int x, int y, int periodX, int periodY, int seed) {
    // The second modulo is for negative cells, as % keeps the sign of its left side: with a period
    // of 4, cell -1 gives -1, then 3. Wrapping before hashing is what makes the noise repeat.
    x = ((x % periodX) + periodX) % periodX;
    y = ((y % periodY) + periodY) % periodY;
    uint32_t h = Hash(static_cast<uint32_t>(x) * 73856093u ^ Hash(static_cast<uint32_t>(y) * 19349663u ^ static_cast<uint32_t>(seed)));
    // The low 16 bits give 65536 even steps, both 0 and 1 included.
    return static_cast<float>(h & 0xffff) / 65535.f;
}
// The slope is 0 at both ends, so neighbouring noise cells meet without a crease; 0.25 becomes
// 0.156.
float Smooth(float t) { return t * t * (3 - 2 * t); }

float Lattice(int x, int y, int period, int seed) { return Lattice(x, y, period, period, seed); }

// Value noise that repeats every `px` cells across and `py` down; u, v in cells.
float Noise(float u, float v, int px, int py, int seed) {
    // Floor, not a plain cast, so that coordinates below 0 still land in the cell to their left
    // and the fractions stay in 0..1.
    int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    float fx = Smooth(u - static_cast<float>(x0)), fy = Smooth(v - static_cast<float>(y0));
    float a = Lattice(x0, y0, px, py, seed), b = Lattice(x0 + 1, y0, px, py, seed);
    float c = Lattice(x0, y0 + 1, px, py, seed), d = Lattice(x0 + 1, y0 + 1, px, py, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise in 0..1 over the unit square (u, v in 0..1), tiling; cells across and down.
float Fbm(float u, float v, int cellsU, int cellsV, int octaves, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int cu = std::max(1, cellsU), cv = std::max(1, cellsV);
    for (int o = 0; o < octaves; ++o) {
        // The period equals the cell count, so each octave closes exactly over the unit square;
        // doubling whole numbers keeps that true. The seed moves on per octave so that the layers
        // do not repeat one another.
        sum += amp * Noise(u * static_cast<float>(cu), v * static_cast<float>(cv), cu, cv, seed + o * 131);
        norm += amp;
        amp *= 0.5f;
        cu *= 2;
        cv *= 2;
    }
    // Dividing by the summed weights brings the result back to 0..1: four octaves weigh 0.5 + 0.25
    // + 0.125 + 0.0625 = 0.9375. There must be at least one octave, or this divides 0 by 0.
    return sum / norm;
}
float Fbm(float u, float v, int cells, int octaves, int seed) { return Fbm(u, v, cells, cells, octaves, seed); }

Color Palette(const std::vector<Color>& cs, float t) {
    if (cs.empty()) return {t, t, t, 1};
    if (cs.size() == 1) return cs[0];
    t = std::clamp(t, 0.f, 1.f) * static_cast<float>(cs.size() - 1);
    // The cap keeps i + 1 in range at t = 1. With three colours, 0.75 scales to 1.5 and mixes
    // colours 1 and 2 evenly; 1 scales to 2, is capped to i = 1, and lands fully on colour 2.
    size_t i = std::min(static_cast<size_t>(t), cs.size() - 2);
    return Color::Lerp(cs[i], cs[i + 1], t - static_cast<float>(i));
}

uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); }

}  // namespace

const char* TextureRecipe::KindNames() {
    // Must list the same names as kKinds, which Read matches against.
    return "noise, wood, stripes, rings, water, checker, gradient, speckle, dot, clouds";
}

bool TextureRecipe::Read(const nlohmann::json& j, const std::string& where, std::string& error) {
    AssetJson r(j, where);
    r.AllowOnly({"kind", "size", "colors", "scale", "seed", "octaves", "contrast", "angle"});
    std::string k = r.Text("kind", "noise");
    bool found = false;
    // The index in kKinds becomes the enum value, so the two must stay in the same order.
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (k == kKinds[i]) { kind = static_cast<Kind>(i); found = true; }
    if (!found) r.Fail("kind", "unknown kind \"" + k + "\"; known kinds: " + KindNames());
    size = r.Int("size", 128, 4, 2048);
    scale = r.Float("scale", 4, 0.01f, 1000);
    seed = r.Int("seed", 1, -1000000000, 1000000000);
    octaves = r.Int("octaves", 4, 1, 8);
    contrast = r.Float("contrast", 1, 0, 20);
    angle = r.Float("angle", 0);
    colors.clear();
    if (r.Has("colors")) {
        const auto& cs = j["colors"];
        if (!cs.is_array()) r.Fail("colors", "expected a list of colours");
        else
            for (size_t i = 0; i < cs.size(); ++i) {
                Color c;
                if (!r.ParseColour(cs[i], c, "colors")) break;
                colors.push_back(c);
            }
    }
    if (!r.ok()) { error = r.error(); return false; }
    return true;
}

void TextureRecipe::Generate() {
    // Makes the pixels again even if they exist, unlike texture(), which stops at the first
    // filling.
    std::lock_guard<std::mutex> lock(filling_);
    Make();
    generated_.store(true, std::memory_order_release);
}

uint64_t TextureRecipe::ContentKey() const {
    // Each member is four bytes wide, so the struct has no padding whose stray bytes could change
    // the hash. A new field that affects the pixels belongs here too, or old art would be found
    // under its key.
    struct {
        uint32_t version, kind;
        int32_t size, seed, octaves;
        float scale, contrast, angle;
    } fields{kPixelsVersion, static_cast<uint32_t>(kind), size, seed, octaves, scale, contrast, angle};
    uint64_t h = ArtCache::Hash(&fields, sizeof fields, 0x7265636970650000ull);  // "recipe"
    // Each colour's hash starts from the one before, so the order of the palette counts as well as
    // its contents.
    for (const Color& c : colors) {
        const float rgba[4] = {c.r, c.g, c.b, c.a};
        h = ArtCache::Hash(rgba, sizeof rgba, h);
    }
    return h;
}

void TextureRecipe::Make() const {
    // The smallest are made quicker than a file is opened.
    const bool kept = ArtCache::on() && size >= 64;
    const uint64_t key = kept ? ContentKey() : 0;
    if (kept) {
        ScopedTimer timer("art read", std::to_string(size));
        if (ArtCache::Read(key, size, size, texture_)) return;
    }
    Fill();
    if (kept) ArtCache::Keep(key, texture_);
}

const CpuTexture& TextureRecipe::texture() const {
    // The first test spares finished textures the lock. The second, under the lock, catches a
    // thread that waited while another did the filling; the release store pairs with the acquire
    // in generated(), so whoever sees true also sees the pixels.
    if (!generated()) {
        std::lock_guard<std::mutex> lock(filling_);
        if (!generated()) {
            Make();
            generated_.store(true, std::memory_order_release);
        }
    }
    return texture_;
}

void TextureRecipe::Fill() const {
    ScopedTimer timer("recipe", std::to_string(size));
    const int n = size;
    texture_.width = texture_.height = n;
    texture_.rgba.assign(static_cast<size_t>(n) * static_cast<size_t>(n) * 4, 255);
    std::vector<Color> cs = colors;
    if (cs.empty()) cs = {Color(0.3f, 0.3f, 0.3f), Color(0.9f, 0.9f, 0.9f)};
    // A whole number of cells, at least one, so that noise periods and bands come out even; a
    // scale of 0.3 still gives 1.
    const int cells = std::max(1, static_cast<int>(std::lround(scale)));
    const float ca = std::cos(angle * kPi / 180.f), sa = std::sin(angle * kPi / 180.f);
    // Every texel depends on its own position only: rows are shared among the cores.
    ParallelRows::Run(n, 1, [&](int rowFrom, int rowTo) {
    for (int y = rowFrom; y < rowTo; ++y)
        for (int x = 0; x < n; ++x) {
            // Sampled at texel centres: at size 128 the first is 0.5 / 128 and the last 127.5 /
            // 128.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(n);
            Color c;
            switch (kind) {
                case Kind::Noise: {
                    float t = Fbm(u, v, cells, octaves, seed);
                    // Averaged octaves crowd round 0.5, so the spread is doubled before contrast
                    // applies: 0.6 becomes 0.7 at contrast 1. Palette clamps what overshoots.
                    c = Palette(cs, 0.5f + (t - 0.5f) * 2.f * contrast);
                    break;
                }
                case Kind::Wood: {
                    // Long grain along u, bent by noise, with a few darker rings across.
                    float warp = Fbm(u, v, 2, 3, seed) * 2.f;
                    // One sine wave per cell down the texture; the warp shifts it by up to two
                    // whole waves, which bends the grain.
                    float grain = std::sin((v * static_cast<float>(cells) + warp) * 2.f * kPi);
                    float fine = Fbm(u, v, 2, 32, 2, seed + 9);  // streaks along the grain
                    float t = 0.5f + 0.35f * grain * contrast + (fine - 0.5f) * 0.5f;
                    c = Palette(cs, t);
                    break;
                }
                case Kind::Stripes: {
                    float s = (u * ca + v * sa) * static_cast<float>(cells);
                    float f = s - std::floor(s);
                    // Each cell holds the whole palette once: with two colours, s = 1.6 gives 3.2,
                    // band 3, colour 1.
                    size_t band = static_cast<size_t>(std::floor(s * static_cast<float>(cs.size()))) % cs.size();
                    (void)f;
                    c = cs[band];
                    break;
                }
                case Kind::Rings: {
                    // Distance from the middle, 1 at the middle of each side and about 1.41 in the
                    // corners, which are left clear below.
                    float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.f;
                    size_t band = static_cast<size_t>(std::floor(d * static_cast<float>(cells))) % cs.size();
                    c = cs[band];
                    if (d > 1) c.a = 0;
                    break;
                }
                case Kind::Water: {
                    float a = Fbm(u + 0.1f, v, cells, octaves, seed);
                    float b = Fbm(u, v + 0.3f, cells * 2, octaves, seed + 50);
                    // Bright lines appear where the two noises nearly agree. A difference of 0
                    // gives 1, 0.05 gives 0.7 cubed or 0.343, and from 1/6 on there is none; the
                    // power thins the lines.
                    float crest = std::pow(std::max(0.f, 1.f - std::fabs(a - b) * 6.f), 3.f);
                    c = Color::Lerp(Palette(cs, a), Color(1, 1, 1, 1), crest * 0.55f * contrast);
                    break;
                }
                case Kind::Checker: {
                    int cx = static_cast<int>(std::floor(u * static_cast<float>(cells)));
                    int cy = static_cast<int>(std::floor(v * static_cast<float>(cells)));
                    // The low bit picks colour 0 or 1, so further colours go unused; the modulo
                    // serves a palette of one.
                    c = cs[static_cast<size_t>((cx + cy) & 1) % cs.size()];
                    break;
                }
                case Kind::Gradient: c = Palette(cs, v); break;
                case Kind::Speckle: {
                    float base = Fbm(u, v, cells, 3, seed);
                    c = Palette(cs, 0.35f + (base - 0.5f) * contrast);
                    float dots = Lattice(x, y, n, seed + 77);
                    // About 1.5 percent of texels pass. Two colours or fewer get no dots, as the
                    // last is then part of the base blend.
                    if (dots > 0.985f && cs.size() > 2) c = cs.back();
                    break;
                }
                case Kind::Dot: {
                    float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.f;
                    float a = std::clamp(1.f - d, 0.f, 1.f);
                    // Only a lone colour tints the dot. An empty list has become two greys above,
                    // so it gives white.
                    c = cs.size() == 1 ? cs[0] : Color(1, 1, 1, 1);
                    c.a = a * a * (3 - 2 * a);
                    break;
                }
                case Kind::Clouds: {
                    float t = Fbm(u, v, cells, octaves, seed);
                    // Stretched so that a cover threshold in the sky's shader spans 0..1.
                    c = Color(1, 1, 1, std::clamp(0.5f + (t - 0.5f) * 2.6f * contrast, 0.f, 1.f));
                    break;
                }
            }
            uint8_t* p = &texture_.rgba[(static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4];
            p[0] = Byte(c.r); p[1] = Byte(c.g); p[2] = Byte(c.b); p[3] = Byte(c.a);
        }
    });
    ++texture_.version;
}

}  // namespace platform
