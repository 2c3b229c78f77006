#pragma once
#include "platform/math/Vec2.h"
#include "platform/ui/Graphic.h"

namespace platform {

template <class C>
class TypeBuilder;
class UiPicture;

enum class ImageType { Simple = 0, Sliced = 1 };

// A picture or a plain (optionally rounded) panel filling the element's rectangle.
class Image : public Graphic {
public:
    // color, raycastTarget: from Graphic.
    const UiPicture* picture = nullptr;  // null: a plain colour
    ImageType type = ImageType::Simple;   // scene data: "imageType" (0 simple, 1 sliced)
    float slice = 0;                // sliced pictures: border in picture texels, kept at as many canvas units
    float cornerRadius = 0;         // plain panels: round corners, canvas units
    float borderWidth = 0;          // plain panels: an edge of borderColor inside the rectangle
    Color borderColor{0, 0, 0, 0.25f};
    Color shadowColor{0, 0, 0, 0};  // a soft shadow behind the panel; transparent = none
    Vec2 shadowOffset{0, -8};
    float shadowSize = 16;          // how far the shadow fades out, canvas units
    bool preserveAspect = false;    // fit the picture inside the rectangle without stretching

    static void Describe(TypeBuilder<Image>& t);

    void SetPicture(const UiPicture* p) { picture = p; }
    void Paint(UiPainter& p) override;
};

}  // namespace platform
