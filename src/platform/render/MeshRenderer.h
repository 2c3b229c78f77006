#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/render/LiveList.h"
#include "platform/mesh/MeshBuilder.h"
#include "platform/mesh/MeshShape.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

class Material;
class TextureRecipe;

// Draws one procedural low-poly primitive at its object's transform.
class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};
    int segments = 16;
    float radius = 0.15f;            // rounded box corners, torus tube
    int seed = 0;                    // rock deformation
    Color color{1, 1, 1, 1};
    const Material* material = nullptr;
    const TextureRecipe* texture = nullptr;   // overrides the material's
    bool lit = true;
    bool transparent = false;
    bool castShadow = false;         // a soft round shadow on the ground below
    float shadowSize = 0;            // diameter; 0 takes the mesh's footprint
    float shadowY = 0;               // height of the ground the shadow falls on

    static void Describe(TypeBuilder<MeshRenderer>& t);

    MeshRenderer() : live_(this) {}
    MeshDesc desc() const { return {shape, size, segments, radius, seed}; }
    // The shared mesh of this description (rebuilt lookups only when the description changes).
    const MeshData& mesh() const;

private:
    LiveList<MeshRenderer> live_;
    mutable const MeshData* mesh_ = nullptr;
    mutable MeshDesc meshDesc_;
};

}  // namespace platform
