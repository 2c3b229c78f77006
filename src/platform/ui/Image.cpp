/*
 * Registers the image's scene fields and turns an image into painter calls, back to front: the
 * shadow, then either the picture or a plain panel with an optional border. Paint takes its
 * rectangle from the painter, so the element must be set there first.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiPicture.h"

namespace platform {

void Image::Describe(TypeBuilder<Image>& t) {
    Graphic::DescribeGraphic(t);
    t.Field("picture", &Image::picture);
    // "type" names the component in scene files, so the field goes by another name.
    t.Field("imageType", &Image::type).Range(0, 1);
    t.Field("slice", &Image::slice).Min(0);
    t.Field("cornerRadius", &Image::cornerRadius).Min(0);
    t.Field("borderWidth", &Image::borderWidth).Min(0);
    t.Field("borderColor", &Image::borderColor);
    t.Field("shadowColor", &Image::shadowColor);
    t.Field("shadowOffset", &Image::shadowOffset);
    t.Field("shadowSize", &Image::shadowSize).Min(0);
    t.Field("preserveAspect", &Image::preserveAspect);
}

void Image::Paint(UiPainter& p) {
    UiRect r = p.rect();
    Color c = drawColor();
    const CpuTexture* tex = picture ? picture->texture() : nullptr;
    // Rounding applies to plain panels; a picture's shadow gets square corners too.
    float radius = tex ? 0.f : cornerRadius;

    if (shadowColor.a > 0) {
        // Half the fade on each side: a shadowSize of 16 widens the rectangle by 8 all round.
        float grow = shadowSize * 0.5f;
        UiRect s{r.min + shadowOffset - Vec2{grow, grow}, r.max + shadowOffset + Vec2{grow, grow}};
        p.SoftRect(s, radius, shadowSize, shadowColor.WithAlpha(shadowColor.a * c.a));
    }

    if (picture) {
        // The shadow is already painted by now; a picture without usable texels adds nothing to
        // it.
        if (!tex || tex->width <= 0 || tex->height <= 0) return;
        if (type == ImageType::Sliced && slice > 0) {
            p.Sliced(tex, r, slice, slice, c);
            return;
        }
        UiRect at = r;
        if (preserveAspect) {
            float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
            Vec2 size = r.size();
            // The tighter side decides: a square picture in a 200x100 rectangle becomes 100x100,
            // centred. The floor on the height avoids dividing by zero.
            Vec2 fit = size.x / std::max(size.y, 1e-6f) > aspect ? Vec2{size.y * aspect, size.y}
                                                                  : Vec2{size.x, size.x / aspect};
            Vec2 mid = r.center();
            at = {mid - fit * 0.5f, mid + fit * 0.5f};
        }
        p.Textured(tex, at, {{0, 0}, {1, 1}}, c);
        return;
    }

    if (borderWidth > 0 && borderColor.a > 0) {
        // The edge is the panel's shape in the border colour, with the panel inset on top.
        p.RoundedRect(r, radius, borderColor.WithAlpha(borderColor.a * c.a));
        // Capped at half the smaller side so that the inner rectangle cannot turn inside out.
        float bw = std::min({borderWidth, r.width() * 0.5f, r.height() * 0.5f});
        UiRect inner{r.min + Vec2{bw, bw}, r.max - Vec2{bw, bw}};
        // Reducing the radius by the border keeps both curves concentric: 12 with a border of 2
        // gives 10.
        p.RoundedRect(inner, std::max(0.f, radius - bw), c);
        return;
    }
    p.RoundedRect(r, radius, c);
}

}  // namespace platform
