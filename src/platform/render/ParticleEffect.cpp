/*
 * Runs a particle emitter on the CPU. Awake seeds the generator and may start the effect; Update
 * then passes frame time to Simulate, which ages and moves the live particles before it calls Emit
 * for the steady rate and the bursts that are due. Play sorts the bursts and resets the cycle, and
 * Simulate walks that list by index, so bursts changed during emission are not sorted again until
 * the next start.
 */
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/TextureRecipe.h"

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;
}

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("looping", &ParticleEffect::looping);
    t.Field("duration", &ParticleEffect::duration).Range(0.05, 3600);
    t.Field("playOnAwake", &ParticleEffect::playOnAwake);
    t.Field("emissionRate", &ParticleEffect::emissionRate).Range(0, 10000);
    t.Field("bursts", &ParticleEffect::bursts);
    t.Field("lifetime", &ParticleEffect::lifetime).Positive().Max(600);
    t.Field("speed", &ParticleEffect::speed).Range(-1000, 1000);
    t.Field("size", &ParticleEffect::size).Min(0);
    t.Field("colorStart", &ParticleEffect::colorStart);
    t.Field("colorEnd", &ParticleEffect::colorEnd);
    t.Field("palette", &ParticleEffect::palette);
    t.Field("gravity", &ParticleEffect::gravity);
    t.Field("drag", &ParticleEffect::drag).Min(0);
    // These limits are the values of EmitShape, Cone 0 and Sphere 1, so another shape needs a
    // wider range.
    t.Field("shape", &ParticleEffect::shape).Range(0, 1);
    t.Field("angle", &ParticleEffect::angle).Range(0, 180);
    t.Field("radius", &ParticleEffect::radius).Min(0);
    t.Field("spin", &ParticleEffect::spin);
    t.Field("worldSpace", &ParticleEffect::worldSpace);
    t.Field("maxParticles", &ParticleEffect::maxParticles).Range(1, 100000);
    t.Field("additive", &ParticleEffect::additive);
    t.Field("texture", &ParticleEffect::texture);
}

void ParticleEffect::Awake() {
    // Seeded from the run's seed and the effect's place in the scene: repeatable, and an
    // effect never takes numbers from the generator the game logic draws from.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : object().path()) { h ^= ch; h *= 1099511628211ull; }
    // The path hash gives effects at different places different streams, while the run's seed
    // changes them all together.
    Reseed(h ^ (engine().config().seed * 0x9e3779b97f4a7c15ULL));
    if (playOnAwake) Play();
}

void ParticleEffect::Update() {
    // Nothing reads particles but the renderer, and their numbers are their own: a run that is
    // never drawn can leave them be without changing anything else.
    if (engine().config().drawn) Simulate(engine().time().deltaTime);
}

// An xorshift step whose state must not be zero, since zero would only yield zeros; Reseed swaps a
// zero seed for a constant. The top 24 bits divided by 2^24 fit a float exactly, so the result
// lies in 0..1 and never reaches 1.
float ParticleEffect::Random01() {
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    uint64_t r = rng_ * 2685821657736338717ULL;
    return static_cast<float>(r >> 40) / 16777216.f;
}

void ParticleEffect::Play() {
    // A call while emitting changes nothing, so it does not restart the cycle. After StopEmitting
    // it starts a new one and leaves the particles in the air alone.
    if (emitting_) return;
    emitting_ = true;
    // Simulate stops at the first burst that is not yet due, which is right only in order of time.
    std::stable_sort(bursts.begin(), bursts.end(), [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    cycleTime_ = 0;
    emitCarry_ = 0;
    nextBurst_ = 0;
}

void ParticleEffect::Stop() {
    emitting_ = false;
    particles_.clear();
}

void ParticleEffect::StopEmitting() { emitting_ = false; }

// Particles beyond maxParticles are dropped, not put off. The order of the random draws below is
// part of what makes a seed repeat: adding or moving one changes the particles that follow.
void ParticleEffect::Emit(int count) {
    SceneObject* o = objectPtr();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        Vec3 pos, dir;
        if (shape == EmitShape::Sphere) {
            // A direction uniform over the sphere, a point inside it.
            float z = Random01() * 2.f - 1.f, a = Random01() * 2.f * kPi;
            float r = std::sqrt(std::max(0.f, 1.f - z * z));
            dir = {r * std::cos(a), z, r * std::sin(a)};
            // Volume grows with the cube of the distance, hence the cube root: a draw of 0.125
            // lands at half the radius, which encloses an eighth of the volume.
            pos = dir * (radius * std::cbrt(Random01()));
        } else {
            float a = Random01() * 2.f * kPi;
            // On a disc the area grows with the square, so a draw of 0.25 gives half the radius.
            float rr = radius * std::sqrt(Random01());
            pos = {std::cos(a) * rr, 0, std::sin(a) * rr};
            float cosMax = std::cos(angle * kPi / 180.f);
            // Drawing the cosine evenly, not the angle, keeps directions from crowding around the
            // axis. An angle of 0 gives 1, straight up.
            float ct = 1.f - Random01() * (1.f - cosMax);
            float st = std::sqrt(std::max(0.f, 1.f - ct * ct));
            float b = Random01() * 2.f * kPi;
            dir = {st * std::cos(b), ct, st * std::sin(b)};
        }
        float sp = RandomRange(speed);
        p.velocity = dir * sp;
        p.position = pos;
        // The object's transform is applied once, at release, so moving the object later does not
        // carry these particles along.
        if (worldSpace && o) {
            p.position = o->TransformPoint(pos);
            p.velocity = o->TransformDirection(dir) * sp;
        }
        p.life = std::max(0.01f, RandomRange(lifetime));
        p.rotation = Random01() * 360.f;
        p.rotationSpeed = (Random01() * 2.f - 1.f) * spin;
        if (!palette.empty())
            p.tint = palette[std::min(palette.size() - 1, static_cast<size_t>(Random01() * static_cast<float>(palette.size())))];
        particles_.push_back(p);
    }
}

void ParticleEffect::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move what is in the air.
    Vec3 g{0, -gravity, 0};
    // Local particles move in the object's own axes, so gravity is turned back by its rotation to
    // keep pointing down in the world.
    if (!worldSpace && objectPtr()) g = object().rotation().Inverse() * g;
    // With drag 2 a step of 0.1 s keeps 0.8 of the velocity. Steps over 0.5 s would turn it
    // negative and reverse the motion, hence the floor at 0.
    float keep = drag > 0 ? std::max(0.f, 1.f - drag * dt) : 1.f;
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        // Survivors slide down in place and keep their order; `w` never passes `i`, so no unread
        // particle is overwritten.
        particles_[w++] = p;
    }
    particles_.resize(w);
    if (!emitting_) return;

    // Let out new ones: the steady rate and the bursts whose time has come in this cycle.
    float remaining = dt;
    // A step that crosses the end of a cycle is split there: duration 5, time 4.9 and dt 0.3 give
    // 0.1 s to the end, then 0.2 s of the next cycle.
    while (remaining > 0 && emitting_) {
        float step = std::min(remaining, duration - cycleTime_);
        float end = cycleTime_ + step;
        emitCarry_ += emissionRate * step;
        int n = static_cast<int>(emitCarry_);
        // The fraction is carried over: at rate 10 and steps of 0.25 s, 2.5 lets out 2, then 0.5 +
        // 2.5 lets out 3.
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
        while (nextBurst_ < bursts.size()) {
            // Bursts are kept in file order; each fires once per cycle.
            const ParticleBurst& b = bursts[nextBurst_];
            // A burst timed after `duration` is never reached, because the cycle ends first.
            if (b.time > end + 1e-6f) break;
            Emit(b.count);
            ++nextBurst_;
        }
        cycleTime_ = end;
        remaining -= step;
        if (cycleTime_ >= duration - 1e-6f) {
            if (looping) {
                cycleTime_ = 0;
                nextBurst_ = 0;
            } else {
                emitting_ = false;
            }
        }
        // With a duration of 0 no time would be used up and the loop would not end.
        if (step <= 0) break;
    }
}

void ParticleEffect::PlayAll(SceneObject& root) {
    for (auto* p : root.GetComponentsInChildren<ParticleEffect>(true)) p->Play();
}
void ParticleEffect::StopAll(SceneObject& root) {
    for (auto* p : root.GetComponentsInChildren<ParticleEffect>(true)) p->Stop();
}
void ParticleEffect::StopEmittingAll(SceneObject& root) {
    for (auto* p : root.GetComponentsInChildren<ParticleEffect>(true)) p->StopEmitting();
}

}  // namespace platform
