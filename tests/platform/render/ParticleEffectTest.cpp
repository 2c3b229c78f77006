/*
 * Steps particle and trail effects through frames of an engine in a RenderTestWorld and checks
 * their live particles and points against the engine's clock. Nothing is drawn, so the tests need
 * no GL surface. Load writes the scene, runs one frame and answers an empty string on success;
 * after that each test moves time on itself. Within a test the checks build on one another, since
 * the effect keeps its state from step to step.
 */
#include <gtest/gtest.h>

#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderTestWorld.h"
#include "platform/render/TrailEffect.h"

using namespace platform;
using rendertest::RenderTestWorld;

namespace {

// Pop has no steady emission, so its counts come from the bursts alone. They are listed latest
// first on purpose of order: 5 are due at 0.1 and 12 more at 0.5.
const char* kEffects = R"({"objects": [
  {"name": "Fountain", "position": [1, 2, 3], "components": [ {"type": "ParticleEffect", "emissionRate": 30,
      "lifetime": [0.5, 1.0], "speed": [1, 3], "gravity": 4, "angle": 40, "radius": 0.2, "maxParticles": 500} ]},
  {"name": "Pop", "components": [ {"type": "ParticleEffect", "looping": false, "duration": 1, "emissionRate": 0,
      "bursts": [ {"time": 0.5, "count": 12}, {"time": 0.1, "count": 5} ], "lifetime": [3, 3], "shape": 1} ]}
]})";

// Flattens five numbers per particle so that two runs compare with one ==. The comparison is exact
// and the order of the particles counts too.
std::vector<float> Snapshot(const ParticleEffect& e) {
    std::vector<float> v;
    for (auto& p : e.particles()) v.insert(v.end(), {p.position.x, p.position.y, p.position.z, p.velocity.y, p.life});
    return v;
}

std::vector<float> RunFountain(uint64_t seed, int frames) {
    RenderTestWorld w(160, 120, seed);
    EXPECT_EQ(w.Load(kEffects), "");
    for (int i = 0; i < frames; ++i) w.engine->Frame(1 / 60.f);
    return Snapshot(*w.engine->Find("Fountain")->GetComponent<ParticleEffect>());
}

}  // namespace

TEST(ParticleEffects, TheSameSeedGivesTheSameParticles) {
    auto a = RunFountain(7, 45), b = RunFountain(7, 45), c = RunFountain(8, 45);
    // Two empty runs would also be equal, so the comparison below needs particles to mean
    // anything.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(ParticleEffects, BurstsComeAtTheirTimeAndANonLoopingEffectEnds) {
    RenderTestWorld w;
    ASSERT_EQ(w.Load(kEffects), "");
    auto* pop = w.engine->Find("Pop")->GetComponent<ParticleEffect>();
    struct Step {
        double until;
        size_t count;
        // 5 + 12 = 17 are alive at 0.7. At 1.5 the duration of 1 is over but the particles live
        // on; born by about 0.5 with a lifetime of 3, they are gone before 4.5.
        bool emitting;
    } steps[] = {{0.05, 0, true}, {0.3, 5, true}, {0.7, 17, true}, {1.5, 17, false}, {4.5, 0, false}};
    for (const Step& s : steps) {
        while (w.engine->time().time < s.until) w.engine->Frame(1 / 60.f);
        SCOPED_TRACE(s.until);
        EXPECT_EQ(pop->particles().size(), s.count);
        EXPECT_EQ(pop->isEmitting(), s.emitting);
    }
    EXPECT_FALSE(pop->isPlaying());
    pop->Play();  // plays again from the start of its cycle
    w.engine->RunFor(0.3);
    EXPECT_EQ(pop->particles().size(), 5u);
}

TEST(ParticleEffects, StopEmittingLetsParticlesLiveOutAndStopClears) {
    RenderTestWorld w;
    ASSERT_EQ(w.Load(kEffects), "");
    auto* f = w.engine->Find("Fountain")->GetComponent<ParticleEffect>();
    w.engine->RunFor(0.5);
    size_t before = f->particles().size();
    ASSERT_GT(before, 5u);
    f->StopEmitting();
    EXPECT_TRUE(f->isPlaying()) << "particles in the air keep it playing";
    size_t last = before;
    for (int i = 0; i < 30; ++i) {
        w.engine->Frame(1 / 60.f);
        EXPECT_LE(f->particles().size(), last) << "no new particles";
        last = f->particles().size();
    }
    // The 30 frames take 0.5 s, while lifetimes reach 1.0, so some late particles must remain.
    EXPECT_GT(last, 0u) << "not cleared at once";
    w.engine->RunFor(1.1);  // longer than the longest lifetime
    EXPECT_EQ(f->particles().size(), 0u);
    EXPECT_FALSE(f->isPlaying());

    f->Play();
    w.engine->RunFor(0.3);
    ASSERT_GT(f->particles().size(), 0u);
    f->Stop();
    EXPECT_EQ(f->particles().size(), 0u);
    EXPECT_FALSE(f->isPlaying());
    w.engine->RunFor(0.3);
    EXPECT_EQ(f->particles().size(), 0u);

    // The helpers reach every effect under an object.
    ParticleEffect::PlayAll(*w.engine->Find("Fountain"));
    EXPECT_TRUE(f->isEmitting());
    ParticleEffect::StopAll(*w.engine->Find("Fountain"));
    EXPECT_FALSE(f->isPlaying());
}

TEST(TrailEffects, PointsAgeOutAndADisabledTrailAddsNone) {
    RenderTestWorld w;
    ASSERT_EQ(w.Load(R"({"objects": [ {"name": "Arrow", "components": [
        {"type": "TrailEffect", "time": 0.5, "minVertexDistance": 0.01} ]} ]})"),
              "");
    SceneObject* arrow = w.engine->Find("Arrow");
    auto* trail = arrow->GetComponent<TrailEffect>();
    for (int i = 0; i < 20; ++i) {
        arrow->SetPosition({static_cast<float>(i) * 0.1f, 0, 0});
        w.engine->Frame(1 / 60.f);
    }
    // 20 frames take about 0.33 s, less than the trail's 0.5, so no point has aged out yet, and
    // each 0.1 step exceeds minVertexDistance.
    EXPECT_GE(trail->points().size(), 19u);
    trail->SetEnabled(false);
    for (int i = 0; i < 20; ++i) {
        // The enabled run ended at x = 1.9; starting at 2 lets the position alone tell which
        // points are new.
        arrow->SetPosition({2 + static_cast<float>(i) * 0.1f, 0, 0});
        w.engine->Frame(1 / 60.f);
    }
    for (auto& p : trail->points()) EXPECT_LT(p.position.x, 2.f) << "no point while disabled";
    trail->SetEnabled(true);
    w.engine->RunFor(0.6);
    EXPECT_LE(trail->points().size(), 1u) << "old points are gone after the trail's time";
}
