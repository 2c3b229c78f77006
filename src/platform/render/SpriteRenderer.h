#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/render/LiveList.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

class Material;
class Picture;

// A picture drawn in the world as a flat quad in the object's XY plane (a badge on its
// post's sign), seen from both sides.
class SpriteRenderer : public Component {
public:
    const Picture* picture = nullptr;
    Vec2 size{1, 1};                        // world units
    Color color{1, 1, 1, 1};
    const Material* sharedMaterial = nullptr;   // scene data "material"; the "badge" material when unset

    static void Describe(TypeBuilder<SpriteRenderer>& t);

    SpriteRenderer();
    ~SpriteRenderer() override;
    // This sprite's own material, copied from the shared one at first use: changing it
    // ("_GrayscaleAmount") changes only this sprite.
    Material& material();
    // What draws: the own copy once made, else the shared material (may be null before load).
    const Material* drawMaterial() const;

private:
    LiveList<SpriteRenderer> live_;
    std::unique_ptr<Material> own_;
};

}  // namespace platform
