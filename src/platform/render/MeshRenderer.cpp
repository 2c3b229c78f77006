/*
 * Declares the scene-file fields of a mesh renderer with their limits, and finds the mesh that
 * fits the current shape values.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/Material.h"
#include "platform/render/TextureRecipe.h"

namespace platform {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("shape", &MeshRenderer::shape);
    t.Field("size", &MeshRenderer::size).Positive();
    t.Field("segments", &MeshRenderer::segments).Range(3, 128);
    t.Field("radius", &MeshRenderer::radius).Min(0);
    t.Field("seed", &MeshRenderer::seed);
    t.Field("color", &MeshRenderer::color);
    t.Field("material", &MeshRenderer::material);
    t.Field("texture", &MeshRenderer::texture);
    t.Field("lit", &MeshRenderer::lit);
    t.Field("transparent", &MeshRenderer::transparent);
    t.Field("castShadow", &MeshRenderer::castShadow);
    t.Field("shadowSize", &MeshRenderer::shadowSize).Min(0);
    t.Field("shadowY", &MeshRenderer::shadowY);
}

const MeshData& MeshRenderer::mesh() const {
    MeshDesc d = desc();
    // Neither description being less than the other means they are equal, so only operator< is
    // needed. The null check covers the first call, when the fields may already match the default
    // meshDesc_.
    if (!mesh_ || d < meshDesc_ || meshDesc_ < d) {
        mesh_ = &MeshBuilder::Cached(d);
        meshDesc_ = d;
    }
    return *mesh_;
}

}  // namespace platform
