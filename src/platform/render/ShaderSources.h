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
extern const char* const kScreenVertex;
extern const char* const kSmoothFragment;
extern const char* const kSmoothMarkFragment;

// Every program the renderer builds, in the order it keeps them (Renderer::Impl::Init), as
// (name, vertex lead, vertex, fragment): also what a window may link ahead while the game loads.
struct ProgramSources {
    const char* name;  // for timings and messages
    const char* vertexLead;
    const char* vertex;
    const char* fragment;
};
extern const ProgramSources kPrograms[7];

}  // namespace platform::shaders
