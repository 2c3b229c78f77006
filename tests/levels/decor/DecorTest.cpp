/*
 * Checks the decoration components for spinning, trail switching and cloud rotation on bare
 * objects, without loading a scene file. Each test builds a fresh engine through MakeEngine, adds
 * the components in code and steps the engine with explicit frame times, so expected angles follow
 * from the times passed in. The results are read back from the object's rotation, the trail
 * components or the sky.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/Registration.h"
#include "levels/decor/SkyboxRotation.h"
#include "levels/decor/SpinnerY.h"
#include "levels/decor/TrailsEnabler.h"
#include "platform/core/Engine.h"
#include "platform/math/Quat.h"
#include "platform/render/Sky.h"
#include "platform/render/TrailEffect.h"

using namespace platform;
using levels::decor::SpinnerY;

namespace {

std::unique_ptr<Engine> MakeEngine() {
    EngineConfig cfg;
    cfg.assetsDir = BADGETRAIL_ASSETS;
    auto e = std::make_unique<Engine>(cfg);
    e->log().SetEcho(false);
    app::RegisterAllComponents(e->registry());
    e->SetActiveScene(e->CreateScene("Decor"));
    return e;
}

TEST(SpinnerY, TurnsAboutItsOwnUprightAxisByTheFrameTimeTimesTheSpeed) {
    struct Case {
        const char* name;
        float speed;
        bool spinning;
        float dt;
        int frames;
        float degrees;  // expected turn about the object's own up axis
    };
    // The expected turn is speed times frame time times frames: 45 x 0.02 x 1 = 0.9 degrees. Both
    // 90 degree cases cover one second, cut into 50 or 100 frames.
    const Case cases[] = {
        {"45 a second over a 0.02 s frame", 45, true, 0.02f, 1, 0.9f},
        {"a negative speed turns the other way", -45, true, 0.02f, 1, -0.9f},
        {"frame rate does not matter: 50 frames of 0.02 s", 90, true, 0.02f, 50, 90},
        {"frame rate does not matter: 100 frames of 0.01 s", 90, true, 0.01f, 100, 90},
        {"still while the flag is clear", 45, false, 0.02f, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = MakeEngine();
        SceneObject* parent = e->CreateObject("Rig");
        parent->SetEulerAngles({0, 30, 0});
        SceneObject* stick = e->CreateObject("Stick", parent);
        // Leaning, so that a turn about the world's axis would differ from one about its own.
        stick->SetLocalEulerAngles({20, 0, 35});
        auto* s = stick->AddComponent<SpinnerY>();
        s->SpinSpeed = c.speed;
        s->IsSpinning = c.spinning;
        const Quat start = stick->localRotation();
        const Vec3 axis = stick->up();
        for (int i = 0; i < c.frames; ++i) e->Frame(c.dt);
        // Multiplying on the right turns the stick in its own leaning frame; with the factors
        // swapped the turn would be about the parent's upright axis.
        const Quat want = start * Quat::AngleAxis(c.degrees, Vec3::Up());
        EXPECT_LT(Quat::Angle(stick->localRotation(), want), 0.01f);
        // The angle between two rotations has no sign, hence the fabs; the direction of the turn
        // is settled by the comparison with the wanted rotation above.
        EXPECT_NEAR(Quat::Angle(stick->localRotation(), start), std::fabs(c.degrees), 0.01f);
        EXPECT_LT((stick->up() - axis).Length(), 1e-4f);
    }
}

TEST(SpinnerY, ClearingTheFlagStopsAtOnceWhereItIs) {
    auto e = MakeEngine();
    SceneObject* o = e->CreateObject("Stick");
    auto* s = o->AddComponent<SpinnerY>();
    for (int i = 0; i < 10; ++i) e->Frame(0.1f);  // 1 s at 45 a second, from the start frame on
    EXPECT_NEAR(o->localEulerAngles().y, 45, 0.01f);
    s->IsSpinning = false;
    for (int i = 0; i < 10; ++i) e->Frame(0.1f);
    EXPECT_NEAR(o->localEulerAngles().y, 45, 0.01f);
    s->IsSpinning = true;
    e->Frame(0.1f);
    // One more frame adds 45 x 0.1 = 4.5 degrees to the 45 it stopped at. The second spent stopped
    // is not caught up.
    EXPECT_NEAR(o->localEulerAngles().y, 49.5f, 0.01f);
}

TEST(TrailsEnabler, SwitchesTheTrailsOfItsObjectAndActiveDescendantsOnly) {
    auto e = MakeEngine();
    SceneObject* arrow = e->CreateObject("Arrow");
    auto* enabler = arrow->AddComponent<levels::decor::TrailsEnabler>();
    auto* own = arrow->AddComponent<TrailEffect>();
    SceneObject* tip = e->CreateObject("Tip", arrow);
    auto* tipTrail = tip->AddComponent<TrailEffect>();
    auto* deep = e->CreateObject("Spark", tip)->AddComponent<TrailEffect>();
    SceneObject* spare = e->CreateObject("Spare", arrow);
    auto* spareTrail = spare->AddComponent<TrailEffect>();
    spare->SetActive(false);
    e->Frame(1.f / 60);

    // Going off, on and off again shows both changes, starting from trails that are enabled. The
    // inactive spare has to stay enabled through the off passes too, which shows that it is
    // skipped.
    for (bool on : {false, true, false}) {
        SCOPED_TRACE(on);
        enabler->TrailsEnabled(on);
        EXPECT_EQ(own->enabled(), on);
        EXPECT_EQ(tipTrail->enabled(), on);
        EXPECT_EQ(deep->enabled(), on);
        EXPECT_TRUE(spareTrail->enabled());
    }
    // On an object with no trails at all it is harmless.
    SceneObject* bare = e->CreateObject("Bare");
    bare->AddComponent<levels::decor::TrailsEnabler>()->TrailsEnabled(false);
}

TEST(SkyboxRotation, TurnsTheCloudsWithTheGameTime) {
    auto e = MakeEngine();
    e->CreateObject("Turner")->AddComponent<levels::decor::SkyboxRotation>();
    for (int i = 0; i < 30; ++i) e->Frame(0.05f);  // harmless before any sky is loaded
    auto* sky = e->CreateObject("Sky")->AddComponent<Sky>();
    ASSERT_EQ(Sky::Current(*e), sky);
    double last = 0;
    for (int i = 0; i < 40; ++i) {
        last = e->time().time;
        e->Frame(0.05f);
    }
    // The rotation matches the time read before the last frame, about 3.45 s. That includes the
    // 1.5 s that passed before the sky existed, so it follows the game clock and not the sky's own
    // age; the 40 later frames alone would give less than 3.4.
    EXPECT_NEAR(sky->cloudRotation, last, 1e-4);
    EXPECT_GT(sky->cloudRotation, 3.4f);
}

}  // namespace
