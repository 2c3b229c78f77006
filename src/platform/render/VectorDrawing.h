#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/ui/CpuTexture.h"

namespace platform {

// Our own drawings: a list of shapes in a box of `size` units (origin top left, y down, as
// one sketches on paper), rasterised with antialiased edges into a texture.
//   {"size": [100, 100], "pixels": 256, "shapes": [
//     {"type": "circle", "center": [50, 50], "radius": 40, "fill": "#ffcc00", "stroke": "#000", "strokeWidth": 2},
//     {"type": "ellipse", "center": [..], "radii": [rx, ry], "rotation": deg},
//     {"type": "rect", "min": [x, y], "max": [x, y], "radius": corner, "rotation": deg},
//     {"type": "polygon", "points": [[x, y], ...], "smooth": 2},   // smooth: rounding passes
//     {"type": "star", "center": [..], "outer": r, "inner": r, "count": 5, "rotation": deg},
//     {"type": "line", "points": [[x, y], ...], "width": 4, "closed": false, "smooth": 0},
//     {"type": "group", "translate": [x, y], "rotate": deg, "scale": s, "shapes": [...]}]}
// A fill is a colour, {"linear": [[x0, y0], [x1, y1]], "colors": [...]} or
// {"radial": [cx, cy], "radius": r, "colors": [...]}; every shape may have "opacity".
class VectorDrawing {
public:
    // Bumped whenever a change to the rasteriser gives different pixels for the same file, so
    // that art kept on disk from before is not used.
    static constexpr uint32_t kPixelsVersion = 1;
    bool Read(const nlohmann::json& j, const std::string& where, std::string& error);
    // Fills `out` (rows bottom to top, straight alpha). Blocks of pixels wholly inside or
    // outside a shape are settled at once and rows are shared among the cores.
    void Rasterise(CpuTexture& out) const;
    // The same picture from every shape weighed at every pixel, on one thread: what
    // Rasterise must match exactly.
    void RasteriseEveryPixel(CpuTexture& out) const;
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    size_t shapeCount() const { return shapes_.size(); }

    // Maps shape space to the drawing's units: x' = a x + b y + tx, y' = c x + d y + ty.
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
        Affine Then(const Affine& outer) const;
        Affine Inverse() const;
        float Scale() const;
    };
    struct Paint {
        enum Kind { None, Solid, Linear, Radial } kind = None;
        std::vector<Color> colors;
        Vec2 p0, p1;
        float radius = 1;
        Color At(Vec2 local) const;
    };
    struct Shape {
        enum Type { Circle, Ellipse, Rect, Polygon, Line } type = Circle;
        Vec2 center, radii;
        float rotation = 0;   // degrees
        Vec2 min, max;
        float corner = 0;
        std::vector<Vec2> points;
        bool closed = true;
        float width = 1;
        Paint fill;
        Color stroke;
        float strokeWidth = 0;
        float opacity = 1;
        Affine xf;
        float Distance(Vec2 local) const;  // signed, negative inside
    };

private:
    void RasteriseWith(CpuTexture& out, bool quick) const;
    bool ReadShapes(const nlohmann::json& list, const Affine& xf, const std::string& where, std::string& error);
    Vec2 size_{100, 100};
    int pw_ = 256, ph_ = 256;
    Color background_{0, 0, 0, 0};
    std::vector<Shape> shapes_;
};

}  // namespace platform
