/*
 * Draw state of one sprite: sharedMaterial comes from scene data, and own_ replaces it once
 * material() has been called.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/Material.h"
#include "platform/render/Picture.h"

namespace platform {

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    t.Field("picture", &SpriteRenderer::picture);
    t.Field("size", &SpriteRenderer::size).Positive();
    t.Field("color", &SpriteRenderer::color);
    t.Field("material", &SpriteRenderer::sharedMaterial);
}

SpriteRenderer::SpriteRenderer() : live_(this) {}
// Defined here because the unique_ptr needs the full Material, which the header only declares.
SpriteRenderer::~SpriteRenderer() = default;

Material& SpriteRenderer::material() {
    if (!own_) {
        const Material* shared = sharedMaterial;
        own_ = shared ? std::make_unique<Material>(*shared) : Material::BuiltIn(Material::Shader::Badge);
    }
    return *own_;
}

// Asking makes no copy, unlike material().
const Material* SpriteRenderer::drawMaterial() const { return own_ ? own_.get() : sharedMaterial; }

}  // namespace platform
