/*
 * Plays the raft's break-up as one timed sequence. Crashed starts the CrashedAnimation routine,
 * which fires the splash and the sound at once, tips the sail about 0.1 s later and sends the logs
 * apart after another 0.1 s. The tweens are started and not waited for, so they overlap and go on
 * running after the routine itself has ended.
 */
#include "levels/rafting/BoatCrashing.h"

#include "levels/rafting/MoveTrack.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"

namespace levels::rafting {

using namespace platform;

// CrashedAnimation dereferences the logs, the sail and the splash without a null check, so those
// fields are Required.
void BoatCrashing::Describe(TypeBuilder<BoatCrashing>& t) {
    t.Field("move", &BoatCrashing::move);
    t.Field("goLogMiddle", &BoatCrashing::goLogMiddle).Required();
    t.Field("goLogRight1", &BoatCrashing::goLogRight1).Required();
    t.Field("goLogRight2", &BoatCrashing::goLogRight2).Required();
    t.Field("goLogLeft1", &BoatCrashing::goLogLeft1).Required();
    t.Field("goLogLeft2", &BoatCrashing::goLogLeft2).Required();
    t.Field("goLogSail", &BoatCrashing::goLogSail).Required();
    t.Field("splash", &BoatCrashing::splash).Required();
}

void BoatCrashing::Crashed() { StartRoutine(CrashedAnimation()); }

Routine BoatCrashing::CrashedAnimation() {
    TweenEngine& tw = engine().tweens();
    splash->Play();
    AudioSystem::Play(engine(), "crash");
    co_await Wait(0.1f);

    tw.RotateLocalTo(*goLogSail, {-90, 0, 0}, 1.f);
    tw.MoveAxisTo(*goLogSail, 1, 0.3f, 1.f, kDefaultEase, Space::Local);
    co_await Wait(0.1f);

    // Axis 0 is x and axis 2 is z, each with its own tween, so goLogLeft2 can take 1.5 s sideways
    // while its z move ends after 1 s. The slowest tween ends about 1.7 s after the crash.
    tw.MoveAxisTo(*goLogLeft2, 0, -4.75f, 1.5f, kDefaultEase, Space::Local);
    tw.MoveAxisTo(*goLogRight2, 0, 3.75f, 1.5f, kDefaultEase, Space::Local);
    tw.MoveAxisTo(*goLogLeft1, 0, -2.25f, 1.2f, kDefaultEase, Space::Local);
    tw.MoveAxisTo(*goLogRight1, 0, 2.25f, 1.2f, kDefaultEase, Space::Local);
    tw.MoveAxisTo(*goLogLeft2, 2, -2.f, 1.f, kDefaultEase, Space::Local);
    tw.MoveAxisTo(*goLogRight1, 2, -1.f, 1.f, kDefaultEase, Space::Local);
    tw.MoveAxisTo(*goLogMiddle, 2, -2.5f, 1.f, kDefaultEase, Space::Local);
    tw.RotateLocalTo(*goLogLeft2, {0, 20, 0}, 1.f);
    tw.RotateLocalTo(*goLogRight2, {0, -11, 0}, 1.f);
    tw.RotateLocalTo(*goLogLeft1, {0, 10, 0}, 1.f);
    tw.RotateLocalTo(*goLogRight1, {0, -4, 0}, 1.f);
}

}  // namespace levels::rafting
