/*
 * Plays the loss of the wheels as a timed sequence. SetCrash arms it, and Update waits for
 * crashTime and then starts two routines side by side: CrashAnimation moves the cart's parts with
 * tweens, while MoveInCamera shifts the camera offset kept in MoveTrackMulti. Update clears
 * willCrash as it starts them, so one arming plays the sequence once.
 */
#include "levels/engineering/SoapboxCartCrashing.h"

#include "levels/engineering/MoveTrackMulti.h"
#include "platform/core/Engine.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"

namespace levels::engineering {

using namespace platform;

void SoapboxCartCrashing::Describe(TypeBuilder<SoapboxCartCrashing>& t) {
    t.Field("move", &SoapboxCartCrashing::move).Required();
    t.Field("goSparks", &SoapboxCartCrashing::goSparks).Required();
    t.Field("goWheelsLeftFront", &SoapboxCartCrashing::goWheelsLeftFront).Required();
    t.Field("goWheelsRightFront", &SoapboxCartCrashing::goWheelsRightFront).Required();
    t.Field("goWheelsLeftBack", &SoapboxCartCrashing::goWheelsLeftBack).Required();
    t.Field("goWheelsRightBack", &SoapboxCartCrashing::goWheelsRightBack).Required();
    t.Field("goBody", &SoapboxCartCrashing::goBody).Required();
    // A scene may preset this. crashTime is then still 0, so the sequence starts on the first
    // Update with Now() above 0.
    t.Field("willCrash", &SoapboxCartCrashing::willCrash);
}

void SoapboxCartCrashing::SetCrash() {
    willCrash = true;
    crashTime = static_cast<float>(Now()) + kDelay;
}

void SoapboxCartCrashing::Update() {
    if (!willCrash || !(Now() > crashTime)) return;
    willCrash = false;
    StartRoutine(CrashAnimation());
    // The target is relative to the offset at this moment: an offset of 2 slides to 7 within a
    // second.
    float x = move->cameraOffSet.x;
    StartRoutine(MoveInCamera(x, x + 5, 1));
}

Routine SoapboxCartCrashing::MoveInCamera(float vStart, float vEnd, float duration) {
    float elapsed = 0;
    while (elapsed < duration) {
        move->cameraOffSet.x = vStart + (vEnd - vStart) * elapsed / duration;
        elapsed += engine().time().deltaTime;
        co_await NextFrame();
    }
    // The loop's last write falls short of vEnd by an amount that depends on frame times, so the
    // exact end is set here. A duration of 0 skips the loop, and its division, and lands here at
    // once.
    move->cameraOffSet.x = vEnd;
}

Routine SoapboxCartCrashing::CrashAnimation() {
    TweenEngine& tw = engine().tweens();
    SceneObject* left[] = {goWheelsLeftFront, goWheelsLeftBack};
    SceneObject* right[] = {goWheelsRightFront, goWheelsRightBack};
    SceneObject* wheels[] = {goWheelsLeftFront, goWheelsLeftBack, goWheelsRightFront, goWheelsRightBack};

    move->StopSteering();
    // Local targets move with the cart while it rides on. This slide lasts 1 s and is still
    // running when the wheels are tipped at 0.75 s; the later move drives axis 1, not axis 0.
    for (SceneObject* w : left) tw.MoveAxisTo(*w, 0, -0.6f, 1.f, kDefaultEase, Space::Local);
    for (SceneObject* w : right) tw.MoveAxisTo(*w, 0, 0.6f, 1.f, kDefaultEase, Space::Local);
    tw.MoveLocalTo(*goBody, {0, 0.36f, 0}, 0.5f);
    co_await Wait(0.25f);

    for (SceneObject* s : goSparks) s->SetActive(true);
    co_await Wait(0.5f);

    tw.RotateLocalTo(*goBody, {0, -30, 0}, 1.f);
    for (SceneObject* w : left) tw.RotateLocalTo(*w, {0, 0, 90}, 0.5f);
    for (SceneObject* w : right) tw.RotateLocalTo(*w, {0, 0, -90}, 0.5f);
    for (SceneObject* w : wheels) tw.MoveAxisTo(*w, 1, 0.1f, 0.5f, kDefaultEase, Space::Local);
    co_await Wait(0.8f);

    // Reached about 1.55 s in (0.25 + 0.5 + 0.8). The spark objects stay active; only their
    // emission is stopped.
    for (SceneObject* s : goSparks)
        if (auto* p = s->GetComponent<ParticleEffect>()) p->StopEmitting();
    co_await Wait(1.f);
}

}  // namespace levels::engineering
