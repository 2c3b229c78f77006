/*
 * Moves the raft along x by the clock and along z by steering. Update turns touch or mouse strokes
 * into calls of MoveBoat, which sets the heading and movingLR; FixedUpdate adds movingLR to the
 * position on each step and hands the result to the body, the camera and the trail object. The
 * moving flag gates all of that travel: Start sets it, and either the end of the ride or Collided
 * clears it.
 */
#include "levels/rafting/MoveTrack.h"

#include <algorithm>

#include "flow/SceneControllerParent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"

namespace levels::rafting {

using namespace platform;
using input::Swipe;

void MoveTrack::Describe(TypeBuilder<MoveTrack>& t) {
    t.Field("startPositionX", &MoveTrack::startPositionX);
    t.Field("endPositionX", &MoveTrack::endPositionX);
    // FixedUpdate divides by speedSeconds, so it must stay above zero.
    t.Field("speedSeconds", &MoveTrack::speedSeconds).Positive().Max(600);
    t.Field("goPlayerObject", &MoveTrack::goPlayerObject).Required();
    t.Field("goCamera", &MoveTrack::goCamera).Required();
    t.Field("goPlayerTrailObject", &MoveTrack::goPlayerTrailObject).Required();
    t.Field("camera", &MoveTrack::camera).Required();
    t.Field("trails", &MoveTrack::trails).Required();
}

void MoveTrack::Start() {
    CommonStart();
    rb = goPlayerObject->GetComponent<RigidBody>();
    Vec3 p = goPlayerObject->position();
    // Only x comes from the scene data of this component; y and z stay where the scene placed the
    // raft.
    pos = {startPositionX, p.y, p.z};
    startTime = static_cast<float>(Now());
    moving = true;
    startPlayerRot = goPlayerObject->eulerAngles();
    // A swipe must cover more than a sixth of the screen's width, for example 180 pixels on a
    // screen 1080 wide.
    minSwipeDistance = static_cast<float>(engine().screen().width / 6);
    waterVoice_ = AudioSystem::Play(engine(), "water", {.volume = 0.8f, .loop = true, .owner = this});
}

void MoveTrack::Update() {
    bool stroke = GetTouchInput();
    if (!stroke) stroke = GetMouseInput();
    if (!stroke) {
        // With no finger or button down the raft straightens and stops drifting, and the next
        // stroke may steer again.
        StartRoutine(MoveBoat(Swipe::None));
        swipeDirection = Swipe::None;
        currentSwipeCompleted = false;
        return;
    }
    // Measured in screen pixels: touch points are already on the screen, and passing them
    // through the following camera as if they were world points would make the same swipe
    // longer or shorter as the raft travels.
    float length = Vec2::Distance(startTouch, currentTouch);
    Swipe dir = GetSwipeDirByTouch(currentTouch - lastTouch, true);
    swipeDirection = dir;
    if (dir != Swipe::Left && dir != Swipe::Right) return;
    // A new direction is first only recorded, with the measure restarted at the current point;
    // later frames in that direction can then steer. With a 180 pixel minimum, a level drag that
    // turns right at x = 300 steers right once it passes x = 480.
    if (dir == lastSwipeDirection) {
        // One stroke steers once per direction. Holding the finger down afterwards leaves movingLR
        // as it is, so the drift goes on until release.
        if (!currentSwipeCompleted && length > minSwipeDistance) {
            currentSwipeCompleted = true;
            StartRoutine(MoveBoat(dir));
        }
        return;
    }
    lastSwipeDirection = dir;
    startTouch = currentTouch;
    currentSwipeCompleted = false;
}

// Turns are taken from startPlayerRot and not from the current angle, so repeated swipes to one
// side never add up beyond kTurnDegrees.
Routine MoveTrack::MoveBoat(Swipe dir) {
    TweenEngine& tw = engine().tweens();
    if (dir == Swipe::Left) {
        tw.RotateLocalTo(*goPlayerObject, startPlayerRot + Vec3{0, -kTurnDegrees, 0}, 0.4f);
        AudioSystem::Play(engine(), "steer", {.pan = -0.3f});
        movingLR = -kDrift;
    } else if (dir == Swipe::Right) {
        tw.RotateLocalTo(*goPlayerObject, startPlayerRot + Vec3{0, kTurnDegrees, 0}, 0.4f);
        AudioSystem::Play(engine(), "steer", {.pan = 0.3f});
        movingLR = kDrift;
    } else if (dir == Swipe::None) {
        tw.RotateLocalTo(*goPlayerObject, startPlayerRot, 0.4f);
        movingLR = 0;
    }
    co_await Wait(0.1f);
}

void MoveTrack::FixedUpdate() {
    if (!moving) return;
    float a = (static_cast<float>(Now()) - startTime) / speedSeconds;
    if (a > 1) {
        // Clearing the flag first makes later steps return early, so "Finished" is not sent again.
        // This step still runs on with a = 1, which puts the raft exactly at endPositionX.
        moving = false;
        for (ParticleEffect* p : trails) p->Stop();
        AudioSystem::Stop(engine(), waterVoice_, 1.5f);
        if (sp) sp->SceneEvent("Finished", "");
        a = 1;
    }
    // x follows elapsed time: from 0 to 100 in 20 s, the raft is at 25 after 5 s. The drift is
    // summed per fixed step instead, so 100 steps at 0.06 shift z by 6.
    float x = startPositionX + (endPositionX - startPositionX) * std::clamp(a, 0.f, 1.f);
    pos.x = x;
    pos.z += movingLR;
    rb->MovePosition(pos);
    Vec3 c = goCamera->position();
    goCamera->SetPosition({pos.x + 14, c.y, c.z});
    goPlayerTrailObject->SetPosition({pos.x, pos.y + 2.8f, pos.z});
}

void MoveTrack::SinkBoat() {
    rb->SetAngularVelocity({});
    rb->SetVelocity({});
    for (ParticleEffect* p : trails) p->Stop();
}

void MoveTrack::Collided() {
    moving = false;
    AudioSystem::Stop(engine(), waterVoice_, 1.f);
}

}  // namespace levels::rafting
