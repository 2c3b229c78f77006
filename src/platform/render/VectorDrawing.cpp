/*
 * Reads a vector picture from JSON and turns it into antialiased RGBA pixels. Read sets the sizes
 * and calls ReadShapes, which calls itself for groups and stores one flat list of shapes, each
 * with its full transform. RasteriseWith measures signed distances to a shape's edge, negative
 * inside, and blends fill and stroke into a float buffer in list order, so later shapes cover
 * earlier ones. The quick route settles whole blocks from one distance and shares out rows; the
 * other tests each pixel of a shape's box. Both then convert to bytes and spread colour into clear
 * texels.
 */
#include "platform/render/VectorDrawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/render/AssetJson.h"
#include "platform/render/ParallelRows.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;

Vec2 Rotate(Vec2 p, float deg) {
    float c = std::cos(deg * kPi / 180.f), s = std::sin(deg * kPi / 180.f);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float l = Vec2::Dot(ba, ba);
    // The share of the way from a to b, held to the segment's ends. When a and b coincide it stays
    // 0 and the result is the distance to a.
    float h = l > 1e-12f ? std::clamp(Vec2::Dot(pa, ba) / l, 0.f, 1.f) : 0.f;
    return (pa - ba * h).Length();
}

// Corner cutting: each pass replaces every corner by two points a quarter along its edges.
std::vector<Vec2> Chaikin(std::vector<Vec2> pts, int passes, bool closed) {
    // Fewer than three points have no corner to cut and come back as they are. Otherwise a pass
    // doubles the count, open or closed, so six passes turn 10 points into 640.
    for (int k = 0; k < passes && pts.size() >= 3; ++k) {
        std::vector<Vec2> out;
        size_t n = pts.size();
        // An open line keeps its two ends, which the cutting would otherwise pull inwards.
        if (!closed) out.push_back(pts.front());
        size_t edges = closed ? n : n - 1;
        for (size_t i = 0; i < edges; ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % n];
            // The edge from (0, 0) to (8, 0) gives (2, 0) and (6, 0).
            out.push_back(a * 0.75f + b * 0.25f);
            out.push_back(a * 0.25f + b * 0.75f);
        }
        if (!closed) out.push_back(pts.back());
        pts = std::move(out);
    }
    return pts;
}

Color GradientAt(const std::vector<Color>& cs, float t) {
    if (cs.empty()) return {};
    if (cs.size() == 1) return cs[0];
    t = std::clamp(t, 0.f, 1.f) * static_cast<float>(cs.size() - 1);
    // The cap keeps i + 1 valid at t = 1, where the fraction becomes 1 and the last colour comes
    // out whole.
    size_t i = std::min(static_cast<size_t>(t), cs.size() - 2);
    return Color::Lerp(cs[i], cs[i + 1], t - static_cast<float>(i));
}

// The boxes around each segment of a polygon or line, in the order Distance visits them, so that
// segments that cannot be the nearest are skipped at a pixel.
struct SegmentBoxes {
    std::vector<float> box;  // x0, y0, x1, y1 a segment
    void Add(Vec2 a, Vec2 b) {
        box.insert(box.end(), {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    // Squared distance from p to segment k's box: never more than to the segment itself.
    float Below(size_t k, Vec2 p) const {
        const float* b = &box[k * 4];
        // One of the two differences is positive only when p lies outside the box on that axis:
        // for a box from 0 to 4, x = 7 gives 3 and x = 2 gives 0.
        float dx = std::max(std::max(b[0] - p.x, p.x - b[2]), 0.f);
        float dy = std::max(std::max(b[1] - p.y, p.y - b[3]), 0.f);
        return dx * dx + dy * dy;
    }
};

// The nearest segment's distance, the same float as taking every segment's: a minimum does
// not depend on the order, and a segment whose box is farther than the nearest so far (with
// room for rounding) cannot be it. `hint`, the segment nearest at the last pixel, goes first.
template <typename SegmentAt>
float NearestSegment(size_t count, const SegmentBoxes& boxes, Vec2 p, size_t& hint, SegmentAt segment) {
    // If the hint were out of range, d would stay at 1e30 and its square overflow to infinity, so
    // no segment would be skipped before a real distance is known.
    float d = 1e30f;
    if (hint < count) {
        auto [a, b] = segment(hint);
        d = SegmentDistance(p, a, b);
    }
    float reach = d * d * 1.001f + 1e-12f;
    for (size_t k = 0; k < count; ++k) {
        // Squared values are compared, which spares a square root for each skipped segment. The
        // hinted segment may be measured again here; that cannot change d.
        if (boxes.Below(k, p) > reach) continue;
        auto [a, b] = segment(k);
        float sd = SegmentDistance(p, a, b);
        if (sd < d) {
            d = sd;
            // Left for the next call: neighbouring samples mostly share their nearest segment, so
            // the reach starts small and most boxes fail at once.
            hint = k;
            reach = d * d * 1.001f + 1e-12f;
        }
    }
    return d;
}

}  // namespace

VectorDrawing::Affine VectorDrawing::Affine::Then(const Affine& o) const {
    // o after this.
    Affine r;
    // The matrix product o times this: a point goes through this transform first and then through
    // o. Swapping the two would turn a group's offset by its own rotation.
    r.a = o.a * a + o.b * c;
    r.b = o.a * b + o.b * d;
    r.c = o.c * a + o.d * c;
    r.d = o.c * b + o.d * d;
    r.tx = o.a * tx + o.b * ty + o.tx;
    r.ty = o.c * tx + o.d * ty + o.ty;
    return r;
}

VectorDrawing::Affine VectorDrawing::Affine::Inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; the default transform is answered
    // instead of dividing by nearly 0.
    if (std::fabs(det) < 1e-12f) return {};
    Affine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The offset is undone after the inverse matrix: scaling by 2 and moving by 10 inverts to 0.5
    // and -5, so 3 goes to 16 and back to 8 - 5 = 3.
    r.tx = -(r.a * tx + r.b * ty);
    r.ty = -(r.c * tx + r.d * ty);
    return r;
}

// The root of the area factor. Groups only turn, move and scale evenly, so this is the exact ratio
// of lengths, by which RasteriseWith converts local distances to pixels.
float VectorDrawing::Affine::Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }

Color VectorDrawing::Paint::At(Vec2 p) const {
    switch (kind) {
        case None: return {0, 0, 0, 0};
        case Solid: return colors.empty() ? Color{} : colors[0];
        case Linear: {
            Vec2 d = p1 - p0;
            float l = Vec2::Dot(d, d);
            // The position of p along p0 to p1, 0 at the first and 1 at the second; GradientAt
            // clamps points beyond them. Coinciding ends give the first colour.
            return GradientAt(colors, l > 1e-12f ? Vec2::Dot(p - p0, d) / l : 0.f);
        }
        case Radial: return GradientAt(colors, (p - p0).Length() / std::max(radius, 1e-6f));
    }
    return {};
}

float VectorDrawing::Shape::Distance(Vec2 p) const {
    switch (type) {
        case Circle: return (p - center).Length() - radii.x;
        case Ellipse: {
            // The point is turned back by the rotation instead of turning the ellipse, and the
            // absolute values fold all four quarters into one.
            Vec2 q = Rotate(p - center, -rotation);
            q = {std::fabs(q.x), std::fabs(q.y)};
            Vec2 r{std::max(radii.x, 1e-4f), std::max(radii.y, 1e-4f)};
            float k0 = Vec2{q.x / r.x, q.y / r.y}.Length();
            float k1 = Vec2{q.x / (r.x * r.x), q.y / (r.y * r.y)}.Length();
            // At the centre both lengths are 0 and the formula below would divide by 0; the answer
            // there is the shorter radius, inside.
            if (k1 < 1e-9f) return -std::min(r.x, r.y);
            // An estimate scaled by its slope, exact on the outline but not farther away. That is
            // why the block shortcut in RasteriseWith leaves ellipses out.
            return k0 * (k0 - 1.f) / k1;
        }
        case Rect: {
            Vec2 c = (min + max) * 0.5f;
            Vec2 h = (max - min) * 0.5f;
            // Lets min and max be given in either order.
            h = {std::fabs(h.x), std::fabs(h.y)};
            // A corner radius larger than half the shorter side would turn the box inside out, so
            // it stops there, giving a pill or a circle.
            float r = std::clamp(corner, 0.f, std::min(h.x, h.y));
            Vec2 q = Rotate(p - c, -rotation);
            // Measured from a box shrunk by the corner radius, which is taken off again at the
            // end. With half sizes (5, 3), radius 1 and a point 7 to the right of the centre: q =
            // (3, -2), so 3 + 0 - 1 = 2.
            q = {std::fabs(q.x) - h.x + r, std::fabs(q.y) - h.y + r};
            Vec2 m{std::max(q.x, 0.f), std::max(q.y, 0.f)};
            return m.Length() + std::min(std::max(q.x, q.y), 0.f) - r;
        }
        case Polygon: {
            size_t n = points.size();
            // No area: the huge distance leaves every pixel uncovered.
            if (n < 3) return 1e9f;
            float d = 1e30f;
            bool inside = false;
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                Vec2 a = points[j], b = points[i];
                d = std::min(d, SegmentDistance(p, a, b));
                // Counts the edges crossed by a ray to the right; an odd count means inside, so
                // parts overlapped twice are holes. Comparing one end with > and the other alike
                // counts a shared corner once, and a level edge is dropped before the division by
                // a.y - b.y.
                if (((b.y > p.y) != (a.y > p.y)) && (p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)) inside = !inside;
            }
            return inside ? -d : d;
        }
        case Line: {
            float d = 1e30f;
            size_t n = points.size();
            // A single point has no segment and draws as a round dot of the line's width.
            if (n == 1) d = (p - points[0]).Length();
            for (size_t i = 0; i + 1 < n; ++i) d = std::min(d, SegmentDistance(p, points[i], points[i + 1]));
            // With two points the closing edge would only repeat the first.
            if (closed && n > 2) d = std::min(d, SegmentDistance(p, points[n - 1], points[0]));
            return d - width * 0.5f;
        }
    }
    return 1e9f;
}

bool VectorDrawing::Read(const nlohmann::json& j, const std::string& where, std::string& error) {
    AssetJson r(j, where);
    r.AllowOnly({"size", "pixels", "background", "shapes"});
    size_ = r.Vector2("size", {100, 100});
    if (r.ok() && (size_.x <= 0 || size_.y <= 0)) r.Fail("size", "both sides must be above 0");
    int px = r.Int("pixels", 256, 8, 2048);
    background_ = r.Colour("background", {0, 0, 0, 0});
    if (!r.ok()) { error = r.error(); return false; }
    float longest = std::max(size_.x, size_.y);
    // The field "pixels" is the length of the longer side: a size of 100 by 50 at 256 pixels gives
    // 256 by 128. The floor of 1 keeps a very narrow drawing from losing a side.
    pw_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(px) * size_.x / longest)));
    ph_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(px) * size_.y / longest)));
    shapes_.clear();
    if (!j.contains("shapes")) return true;
    return ReadShapes(j["shapes"], Affine{}, where, error);
}

// Appends to shapes_ in reading order, with nested groups put in place, which is also the drawing
// order. It stops at the first bad shape with false; shapes read before it stay in the list.
bool VectorDrawing::ReadShapes(const nlohmann::json& list, const Affine& xf, const std::string& where, std::string& error) {
    if (!list.is_array()) { error = where + ": field \"shapes\": expected a list"; return false; }
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& sj = list[i];
        std::string swhere = where + ": shape " + std::to_string(i);
        AssetJson r(sj, swhere);
        if (!sj.is_object()) { error = swhere + ": expected an object"; return false; }
        std::string type = r.Text("type", "");
        auto points = [&](const char* key, std::vector<Vec2>& out) {
            if (!r.Has(key) || !sj[key].is_array()) { r.Fail(key, "expected a list of [x, y] points"); return; }
            for (auto& pj : sj[key]) {
                Vec2 p;
                if (!r.ParseVector2(pj, p, key)) return;
                out.push_back(p);
            }
        };
        if (type == "group") {
            r.AllowOnly({"type", "translate", "rotate", "scale", "shapes"});
            Vec2 t = r.Vector2("translate", {0, 0});
            float rot = r.Float("rotate", 0);
            float s = r.Float("scale", 1, 1e-4f, 1e4f);
            if (!r.ok()) { error = r.error(); return false; }
            float c = std::cos(rot * kPi / 180.f) * s, sn = std::sin(rot * kPi / 180.f) * s;
            // Scale and rotation share one matrix, followed by the move: the group's own origin
            // ends up at "translate".
            Affine local{c, -sn, sn, c, t.x, t.y};
            if (!sj.contains("shapes")) continue;
            // Inner shapes pass through this group first and the enclosing ones after, so local
            // comes before xf. Groups store nothing themselves.
            if (!ReadShapes(sj["shapes"], local.Then(xf), swhere, error)) return false;
            continue;
        }
        Shape s;
        s.xf = xf;
        r.AllowOnly({"type", "center", "radius", "radii", "rotation", "min", "max", "points", "smooth", "outer",
                     "inner", "count", "width", "closed", "fill", "stroke", "strokeWidth", "opacity"});
        // Read for every shape type, but only polygons, stars and lines use it.
        int smooth = r.Int("smooth", 0, 0, 6);
        if (type == "circle") {
            s.type = Shape::Circle;
            s.center = r.Vector2("center", {0, 0});
            s.radii.x = r.Float("radius", 1, 0, 1e6f);
        } else if (type == "ellipse") {
            s.type = Shape::Ellipse;
            s.center = r.Vector2("center", {0, 0});
            s.radii = r.Vector2("radii", {1, 1});
            s.rotation = r.Float("rotation", 0);
        } else if (type == "rect") {
            s.type = Shape::Rect;
            s.min = r.Vector2("min", {0, 0});
            s.max = r.Vector2("max", {1, 1});
            s.corner = r.Float("radius", 0, 0, 1e6f);
            s.rotation = r.Float("rotation", 0);
        } else if (type == "polygon") {
            s.type = Shape::Polygon;
            points("points", s.points);
            if (r.ok() && s.points.size() < 3) r.Fail("points", "a polygon needs at least 3 points");
            s.points = Chaikin(s.points, smooth, true);
        } else if (type == "star") {
            s.type = Shape::Polygon;
            Vec2 c = r.Vector2("center", {0, 0});
            float outer = r.Float("outer", 10, 0, 1e6f), inner = r.Float("inner", 5, 0, 1e6f);
            int count = r.Int("count", 5, 2, 64);
            float rot = r.Float("rotation", 0);
            for (int k = 0; k < count * 2; ++k) {
                // Starts at -90 degrees, straight up because y grows downwards in drawings. Outer
                // and inner points alternate at 180 / count degrees: a count of 5 gives ten points
                // 36 degrees apart.
                float ang = (rot - 90.f + 180.f * static_cast<float>(k) / static_cast<float>(count)) * kPi / 180.f;
                float rad = (k % 2) ? inner : outer;
                s.points.push_back({c.x + std::cos(ang) * rad, c.y + std::sin(ang) * rad});
            }
            s.points = Chaikin(s.points, smooth, true);
        } else if (type == "line") {
            s.type = Shape::Line;
            points("points", s.points);
            s.width = r.Float("width", 1, 0, 1e6f);
            s.closed = r.Bool("closed", false);
            if (r.ok() && s.points.empty()) r.Fail("points", "a line needs at least one point");
            // The closed flag has to be read before this, as it decides whether the ends are kept
            // or cut like other corners.
            s.points = Chaikin(s.points, smooth, s.closed);
        } else {
            r.Fail("type", "unknown shape type \"" + type +
                               "\"; known types: circle, ellipse, rect, polygon, star, line, group");
        }
        if (r.Has("fill")) {
            const auto& f = sj["fill"];
            if (f.is_object()) {
                auto colorsOf = [&]() {
                    if (!f.contains("colors") || !f["colors"].is_array() || f["colors"].empty()) {
                        r.Fail("fill", "a gradient needs a list \"colors\"");
                        return;
                    }
                    for (auto& cj : f["colors"]) {
                        Color c;
                        if (!r.ParseColour(cj, c, "fill")) return;
                        s.fill.colors.push_back(c);
                    }
                };
                if (f.contains("linear")) {
                    s.fill.kind = Paint::Linear;
                    const auto& l = f["linear"];
                    if (!l.is_array() || l.size() != 2 || !r.ParseVector2(l[0], s.fill.p0, "fill") ||
                        !r.ParseVector2(l[1], s.fill.p1, "fill"))
                        r.Fail("fill", "\"linear\" expects [[x0, y0], [x1, y1]]");
                    colorsOf();
                } else if (f.contains("radial")) {
                    s.fill.kind = Paint::Radial;
                    r.ParseVector2(f["radial"], s.fill.p0, "fill");
                    // A missing radius, or one that is not a number, counts as 1 unit.
                    s.fill.radius = f.contains("radius") && f["radius"].is_number() ? f["radius"].get<float>() : 1.f;
                    colorsOf();
                } else {
                    r.Fail("fill", "expected a colour, {\"linear\": ...} or {\"radial\": ...}");
                }
            } else {
                Color c;
                if (r.ParseColour(f, c, "fill")) {
                    s.fill.kind = Paint::Solid;
                    s.fill.colors = {c};
                }
            }
        } else if (s.type != Shape::Line) {
            // A shape with no "fill" is painted solid black, not left empty.
            s.fill = {Paint::Solid, {Color(0, 0, 0, 1)}, {}, {}, 1};
        } else {
            s.fill = {Paint::Solid, {Color(0, 0, 0, 1)}, {}, {}, 1};
        }
        if (s.type == Shape::Line && r.Has("stroke")) {
            // A line is all stroke: its stroke colour is its paint.
            Color c = r.Colour("stroke", {0, 0, 0, 1});
            // This replaces a "fill" given beside it, and the width still comes from "width".
            s.fill = {Paint::Solid, {c}, {}, {}, 1};
        } else {
            s.stroke = r.Colour("stroke", {0, 0, 0, 0});
            // Naming a stroke colour is enough for an outline 1 unit wide; without one the width
            // falls to 0 and nothing is outlined.
            s.strokeWidth = r.Float("strokeWidth", r.Has("stroke") ? 1.f : 0.f, 0, 1e6f);
        }
        s.opacity = r.Float("opacity", 1, 0, 1);
        if (!r.ok()) { error = r.error(); return false; }
        shapes_.push_back(std::move(s));
    }
    return true;
}

void VectorDrawing::Rasterise(CpuTexture& out) const { RasteriseWith(out, true); }
void VectorDrawing::RasteriseEveryPixel(CpuTexture& out) const { RasteriseWith(out, false); }

void VectorDrawing::RasteriseWith(CpuTexture& out, bool quick) const {
    const int w = pw_, h = ph_;
    // One scale serves both axes, taken from the width.
    const float pxPerUnit = static_cast<float>(w) / size_.x;
    std::vector<float> acc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < acc.size(); i += 4) {
        // The buffer holds colour already multiplied by alpha, which lets layers add up by the
        // plain formula in blend; the conversion to bytes divides it out again.
        acc[i] = background_.r * background_.a;
        acc[i + 1] = background_.g * background_.a;
        acc[i + 2] = background_.b * background_.a;
        acc[i + 3] = background_.a;
    }
    auto blend = [&](size_t idx, Color c, float cover) {
        // Half cover of opaque white over opaque black: a = 0.5, so colour 0.5 + 0 * 0.5 = 0.5 and
        // alpha 0.5 + 1 * 0.5 = 1.
        float a = c.a * cover;
        if (a <= 0) return;
        float* p = &acc[idx];
        p[0] = c.r * a + p[0] * (1 - a);
        p[1] = c.g * a + p[1] * (1 - a);
        p[2] = c.b * a + p[2] * (1 - a);
        p[3] = a + p[3] * (1 - a);
    };

    // Each shape's inverse transform and pixel extent, worked out once.
    struct Placed {
        const Shape* s;
        Affine inv;
        // Pixels per unit of the shape's own space. Distances are measured there, and cover is
        // decided in pixels, so edges stay equally soft at any group scale.
        float toPixels;
        int px0, px1, py0, py1;
        // The distance is a true one (it changes by at most a pixel per pixel), so one sample
        // bounds a whole block; the ellipse's estimate is not.
        bool exact;
        SegmentBoxes boxes;  // polygons and lines
    };
    // What Shape::Distance answers, sooner for polygons and lines of many segments.
    auto distance = [](const Placed& p, Vec2 q, size_t& hint) -> float {
        const Shape& s = *p.s;
        const auto& pts = s.points;
        const size_t n = pts.size();
        if (s.type == Shape::Polygon && n >= 3) {
            bool inside = false;
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                Vec2 a = pts[j], b = pts[i];
                // The same crossing test as in Shape::Distance, over all the edges: boxes can rule
                // out the nearest edge but not the sign.
                if (((b.y > q.y) != (a.y > q.y)) && (q.x < (a.x - b.x) * (q.y - b.y) / (a.y - b.y) + b.x)) inside = !inside;
            }
            // Segment 0 is the closing edge from the last point to the first. The boxes are added
            // below in this same order; if the two differed, the wrong segments would be skipped.
            float d = NearestSegment(n, p.boxes, q, hint, [&](size_t k) {
                return std::pair{pts[k == 0 ? n - 1 : k - 1], pts[k]};
            });
            return inside ? -d : d;
        }
        if (s.type == Shape::Line && n >= 2) {
            const size_t segments = n - 1 + (s.closed && n > 2 ? 1 : 0);
            float d = NearestSegment(segments, p.boxes, q, hint, [&](size_t k) {
                return k + 1 < n ? std::pair{pts[k], pts[k + 1]} : std::pair{pts[n - 1], pts[0]};
            });
            return d - s.width * 0.5f;
        }
        return s.Distance(q);
    };
    std::vector<Placed> placed;
    placed.reserve(shapes_.size());
    for (const Shape& s : shapes_) {
        Affine inv = s.xf.Inverse();
        float unitScale = s.xf.Scale();
        // The shape's extent in its own space, grown by the stroke and a pixel of soft edge.
        Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        auto grow = [&](Vec2 p, float r) {
            lo = {std::min(lo.x, p.x - r), std::min(lo.y, p.y - r)};
            hi = {std::max(hi.x, p.x + r), std::max(hi.y, p.y + r)};
        };
        // Half the stroke lies outside the outline, and two pixels are turned into local units for
        // the soft edge: at 2.56 pixels per unit and scale 1 they are 0.78 units. The lower limit
        // guards against dividing by 0.
        float pad = s.strokeWidth * 0.5f + 2.f / (pxPerUnit * std::max(unitScale, 1e-4f));
        switch (s.type) {
            case Shape::Circle: grow(s.center, s.radii.x + pad); break;
            case Shape::Ellipse: grow(s.center, std::max(s.radii.x, s.radii.y) + pad); break;
            case Shape::Rect: {
                Vec2 c = (s.min + s.max) * 0.5f;
                // Half the diagonal reaches every corner whatever the rotation: 5 units for a 6 by
                // 8 rectangle.
                grow(c, ((s.max - s.min) * 0.5f).Length() + pad);
                break;
            }
            case Shape::Polygon:
                for (Vec2 p : s.points) grow(p, pad);
                break;
            case Shape::Line:
                for (Vec2 p : s.points) grow(p, s.width * 0.5f + pad);
                break;
        }
        // All four corners are needed, since a turned group can make any of them the outermost.
        Vec2 corners[4] = {s.xf.Apply(lo), s.xf.Apply({hi.x, lo.y}), s.xf.Apply(hi), s.xf.Apply({lo.x, hi.y})};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (Vec2 c : corners) {
            x0 = std::min(x0, c.x); y0 = std::min(y0, c.y);
            x1 = std::max(x1, c.x); y1 = std::max(y1, c.y);
        }
        // The box is clipped to the picture with both ends included. A shape wholly outside ends
        // up with its first pixel past its last, so the loops over it do nothing.
        Placed p{&s, inv, pxPerUnit * unitScale,
                 std::max(0, static_cast<int>(std::floor(x0 * pxPerUnit))), std::min(w - 1, static_cast<int>(std::ceil(x1 * pxPerUnit))),
                 std::max(0, static_cast<int>(std::floor(y0 * pxPerUnit))), std::min(h - 1, static_cast<int>(std::ceil(y1 * pxPerUnit))),
                 s.type != Shape::Ellipse, {}};
        const size_t n = s.points.size();
        if (s.type == Shape::Polygon && n >= 3)
            for (size_t k = 0; k < n; ++k) p.boxes.Add(s.points[k == 0 ? n - 1 : k - 1], s.points[k]);
        if (s.type == Shape::Line && n >= 2) {
            for (size_t k = 0; k + 1 < n; ++k) p.boxes.Add(s.points[k], s.points[k + 1]);
            if (s.closed && n > 2) p.boxes.Add(s.points[n - 1], s.points[0]);
        }
        placed.push_back(std::move(p));
    }

    auto localAt = [&](const Placed& p, float px, float py) { return p.inv.Apply({px / pxPerUnit, py / pxPerUnit}); };
    auto index = [&](int px, int py) {
        // Pictures are stored bottom row first; drawings are authored top row first.
        return (static_cast<size_t>(h - 1 - py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 4;
    };
    auto shadePixel = [&](const Placed& p, int px, int py, size_t& hint) {
        const Shape& s = *p.s;
        // The pixel's centre is carried back into the shape's own space, where its distance and
        // its paint are both defined.
        Vec2 local = localAt(p, static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
        float d = (quick ? distance(p, local, hint) : s.Distance(local)) * p.toPixels;
        size_t idx = index(px, py);
        if (s.fill.kind != Paint::None) {
            // With d in pixels, an edge through the centre covers half; half a pixel inside covers
            // all and half a pixel outside none.
            float cover = std::clamp(0.5f - d, 0.f, 1.f);
            if (cover > 0) blend(idx, s.fill.At(local), cover * s.opacity);
        }
        if (s.strokeWidth > 0 && s.stroke.a > 0) {
            // The stroke is a band on both sides of the outline. With a half width of 2 pixels, a
            // centre 2 pixels away has sd = 0 and is half covered. It is blended after the fill
            // and so lies over it.
            float sd = std::fabs(d) - s.strokeWidth * 0.5f * p.toPixels;
            float cover = std::clamp(0.5f - sd, 0.f, 1.f);
            if (cover > 0) blend(idx, s.stroke, cover * s.opacity);
        }
    };
    constexpr int kTile = 8;
    // Rows y0..y1 of every shape, in the shapes' order.
    auto band = [&](int y0, int y1) {
        // A band writes only its own rows of acc, so bands can run side by side, and within one
        // the list order decides what lies on top.
        for (const Placed& p : placed) {
            const Shape& s = *p.s;
            // Kept per band and shape: an index into another shape's segments would mean nothing,
            // and bands must not share it.
            size_t hint = 0;
            // The end y1 is exclusive while py1 is included, hence the - 1.
            const int rowFrom = std::max(y0, p.py0), rowTo = std::min(y1 - 1, p.py1);
            if (!quick || !p.exact) {
                for (int py = rowFrom; py <= rowTo; ++py)
                    for (int px = p.px0; px <= p.px1; ++px) shadePixel(p, px, py, hint);
                continue;
            }
            const bool stroked = s.strokeWidth > 0 && s.stroke.a > 0;
            const float halfStroke = s.strokeWidth * 0.5f * p.toPixels;
            // A block wholly outside (or inside, clear of the stroke) is settled at once; one
            // the edge runs through is split in four, down to blocks of two pixels a side.
            auto settle = [&](auto& self, int tx, int ty, int txEnd, int tyEnd) -> void {
                // The block's middle and how far its farthest pixel centre is from it, with room
                // for rounding.
                float cx = (static_cast<float>(tx + txEnd) + 1.f) * 0.5f, cy = (static_cast<float>(ty + tyEnd) + 1.f) * 0.5f;
                float hx = static_cast<float>(txEnd - tx) * 0.5f, hy = static_cast<float>(tyEnd - ty) * 0.5f;
                // For a full block of eight, both halves are 3.5, so the reach is about 4.95 +
                // 0.05 = 5. A middle 5.5 pixels or more outside therefore proves that no centre in
                // the block is touched.
                float reach = std::sqrt(hx * hx + hy * hy) + 0.05f;
                float dc = distance(p, localAt(p, cx, cy), hint) * p.toPixels;
                // These limits match the cover formula in shadePixel, which gives 0 from d = 0.5
                // up and 1 from -0.5 down. Changing the softness there means changing it here.
                bool noFill = s.fill.kind == Paint::None || dc - reach >= 0.5f;
                bool fullFill = s.fill.kind != Paint::None && dc + reach <= -0.5f;
                bool noStroke = !stroked || std::fabs(dc) - reach - halfStroke >= 0.5f;
                if (noFill && noStroke) return;
                if (fullFill && noStroke) {
                    // Cover is 1 throughout, but the paint is still asked for at each pixel, as a
                    // gradient varies across the block.
                    for (int py = ty; py <= tyEnd; ++py)
                        for (int px = tx; px <= txEnd; ++px)
                            blend(index(px, py), s.fill.At(localAt(p, static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f)),
                                  s.opacity);
                    return;
                }
                if (txEnd - tx >= 2 || tyEnd - ty >= 2) {
                    // Halves in the order the rows and columns run, so each pixel is still
                    // visited once for this shape.
                    const int mx = (tx + txEnd) / 2, my = (ty + tyEnd) / 2;
                    // Pixels 0 to 7 split into 0 to 3 and 4 to 7. A side one pixel long, such as 5
                    // to 5, leaves an empty second half 6 to 5, which the test inside drops.
                    for (auto [y0b, y1b] : {std::pair{ty, my}, std::pair{my + 1, tyEnd}})
                        for (auto [x0b, x1b] : {std::pair{tx, mx}, std::pair{mx + 1, txEnd}})
                            if (x0b <= x1b && y0b <= y1b) self(self, x0b, y0b, x1b, y1b);
                    return;
                }
                for (int py = ty; py <= tyEnd; ++py)
                    for (int px = tx; px <= txEnd; ++px) shadePixel(p, px, py, hint);
            };
            // The first step may be short so that later ones start on multiples of 8: from row 5,
            // the blocks are 5 to 7, 8 to 15 and so on.
            for (int ty = rowFrom; ty <= rowTo; ty = (ty / kTile + 1) * kTile) {
                const int tyEnd = std::min(rowTo, (ty / kTile + 1) * kTile - 1);
                for (int tx = p.px0; tx <= p.px1; tx = (tx / kTile + 1) * kTile)
                    settle(settle, tx, ty, std::min(p.px1, (tx / kTile + 1) * kTile - 1), tyEnd);
            }
        }
    };
    if (quick) ParallelRows::Run(h, kTile, band);
    else band(0, h);

    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    // Each row depends only on the same row of acc. Colour 0.25 at alpha 0.5 comes out as 0.5,
    // byte 128; where alpha is almost 0 the colour is set to black instead of dividing by it.
    auto convert = [&](int y0, int y1) {
        for (size_t i = static_cast<size_t>(y0) * static_cast<size_t>(w) * 4; i < static_cast<size_t>(y1) * static_cast<size_t>(w) * 4; i += 4) {
            float a = acc[i + 3];
            for (int k = 0; k < 3; ++k)
                out.rgba[i + static_cast<size_t>(k)] =
                    static_cast<uint8_t>(std::lround(std::clamp(a > 1e-6f ? acc[i + static_cast<size_t>(k)] / a : 0.f, 0.f, 1.f) * 255.f));
            out.rgba[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255.f));
        }
    };
    if (quick) ParallelRows::Run(h, 1, convert);
    else convert(0, h);
    // Bleed colour into clear texels so filtering never pulls in black fringes.
    std::vector<uint8_t> next;
    // Each pass carries colour one texel farther, so it reaches at most four texels from the
    // shapes. Alpha stays 0, so the picture itself looks the same.
    for (int pass = 0; pass < 4; ++pass) {
        // Passes read out.rgba and write next. Writing in place would let colour run on within a
        // pass, with a result that depends on the order of the rows.
        next = out.rgba;
        // Atomic because several bands may set it at once.
        std::atomic<bool> changed{false};
        auto bleed = [&](int y0, int y1) {
            bool any = false;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < w; ++x) {
                    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                    // Only texels that are both clear and black are filled, so colour given in an
                    // earlier pass is kept.
                    if (out.rgba[i + 3] != 0 || (out.rgba[i] | out.rgba[i + 1] | out.rgba[i + 2])) continue;
                    int sum[3] = {0, 0, 0}, n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                            size_t j = (static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx)) * 4;
                            // Clear black neighbours have nothing to lend and would darken the
                            // average. Visible black does count.
                            if (out.rgba[j + 3] == 0 && !(out.rgba[j] | out.rgba[j + 1] | out.rgba[j + 2])) continue;
                            for (int k = 0; k < 3; ++k) sum[k] += out.rgba[j + static_cast<size_t>(k)];
                            ++n;
                        }
                    if (n) {
                        for (int k = 0; k < 3; ++k) next[i + static_cast<size_t>(k)] = static_cast<uint8_t>(sum[k] / n);
                        any = true;
                    }
                }
            if (any) changed = true;
        };
        if (quick) ParallelRows::Run(h, 1, bleed);
        else bleed(0, h);
        out.rgba.swap(next);
        // A pass that filled nothing leaves the picture as it was, so further passes would do the
        // same.
        if (!changed) break;
    }
    ++out.version;
}

}  // namespace platform
