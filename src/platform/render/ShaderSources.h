#pragma once

namespace platform::shaders {

// GLSL ES 3.00 bodies; ShaderProgram puts the version line in front. kLighting goes before
// the vertex shaders of lit surfaces.
extern const char* const kLighting;
extern const char* const kMeshVertex;
extern const char* const kBatchVertex;
extern const char* const kLitFragment;
extern const char* const kPictureVertex;
extern const char* const kBadgeFragment;
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kInterfaceVertex;
extern const char* const kInterfaceFragment;
extern const char* const kScreenVertex;
extern const char* const kSmoothFragment;

}  // namespace platform::shaders
