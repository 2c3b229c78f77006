#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/LiveList.h"
#include "platform/render/ParticleBurst.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

class TextureRecipe;

// Fire, smoke, splashes, sparks, confetti: particles let out from a cone (opening along the
// object's up axis) or a sphere, moved by their speed and gravity, drawn as camera-facing
// quads. Each effect draws its own random numbers from a generator seeded by the engine's,
// so a run with the same seed repeats.
class ParticleEffect : public Component {
public:
    enum class EmitShape { Cone = 0, Sphere = 1 };

    bool looping = true;
    float duration = 5;                  // one cycle, seconds
    bool playOnAwake = true;
    float emissionRate = 10;             // particles per second
    std::vector<ParticleBurst> bursts;
    Vec2 lifetime{1, 2};                 // min, max seconds
    Vec2 speed{1, 2};                    // min, max units per second
    Vec2 size{0.3f, 0.1f};               // start, end
    Color colorStart{1, 1, 1, 1};
    Color colorEnd{1, 1, 1, 0};
    std::vector<Color> palette;          // when given, each particle is tinted by one of these
    float gravity = 0;                   // units/s² downwards; negative rises
    float drag = 0;                      // share of speed lost per second
    EmitShape shape = EmitShape::Cone;
    float angle = 25;                    // cone half-angle, degrees
    float radius = 0.1f;
    float spin = 0;                      // max turn of a particle, degrees per second
    bool worldSpace = true;
    int maxParticles = 200;
    bool additive = false;               // glowing light that adds up (fire, sparks)
    const TextureRecipe* texture = nullptr;   // a soft dot when unset

    static void Describe(TypeBuilder<ParticleEffect>& t);

    struct Particle {
        Vec3 position, velocity;
        float age = 0, life = 1;
        float rotation = 0, rotationSpeed = 0;
        Color tint{1, 1, 1, 1};
    };

    ParticleEffect() : live_(this) {}

    void Play();
    // Stops letting out particles and clears those in the air.
    void Stop();
    // Stops letting out particles; those in the air live out their time.
    void StopEmitting();
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the effect by `dt` seconds (the engine's frames do this).
    void Simulate(float dt);
    // Replaces the generator's seed (the engine's random numbers give the first one).
    void Reseed(uint64_t seed) { rng_ = seed ? seed : 0x853c49e6748fea9bULL; }

    static void PlayAll(SceneObject& root);
    static void StopAll(SceneObject& root);
    static void StopEmittingAll(SceneObject& root);

    void Awake() override;
    void Update() override;

private:
    float Random01();
    float RandomRange(Vec2 minMax) { return minMax.x + (minMax.y - minMax.x) * Random01(); }
    void Emit(int count);

    LiveList<ParticleEffect> live_;
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    size_t nextBurst_ = 0;
    uint64_t rng_ = 0x853c49e6748fea9bULL;
};

}  // namespace platform
