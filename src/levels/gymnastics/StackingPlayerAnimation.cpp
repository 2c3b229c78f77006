/*
 * Carries one scout along its path and reports how the run ended. StartRun fixes the scout number
 * and jump height and starts RunJumpAnimation, which times the four legs and sets the mode;
 * FixedUpdate reads that mode and moves the scout along the current leg. The routine counts
 * seconds and the movement counts fixed steps, so GetMovementReady derives both from one distance.
 * After landing, FixedUpdate sends "CompletedRun" once, and a scout with a bad height goes limp
 * through RagDollMaker.
 */
#include "levels/gymnastics/StackingPlayerAnimation.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "levels/gymnastics/RagDollMaker.h"
#include "levels/gymnastics/Scene6Controller.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/audio/AudioSystem.h"
#include "platform/services/NumberText.h"

namespace levels::gymnastics {

using namespace platform;
using Mode = PlayStackingAnimationAction;

namespace {

// The shortest decimal text that reads back as the value: 2, 1.5.
std::string Shortest(float v) { return ShortestText(v); }

}  // namespace

void StackingPlayerAnimation::Describe(TypeBuilder<StackingPlayerAnimation>& t) {
    t.Field("anim", &StackingPlayerAnimation::anim).Required();
    // The lower bound is above zero because GetMovementReady divides by this value.
    t.Field("moveSpeed", &StackingPlayerAnimation::moveSpeed).Range(0.001, 10);
    t.Field("jumpSpeed", &StackingPlayerAnimation::jumpSpeed).Range(0, 10);
    t.Field("PlayerState", &StackingPlayerAnimation::PlayerState).Range(0, 4);
    t.Field("PlayerJumpHeight", &StackingPlayerAnimation::PlayerJumpHeight).Range(0, 4);
    t.Field("playerRoot", &StackingPlayerAnimation::playerRoot).Required();
    t.Field("charRoot", &StackingPlayerAnimation::charRoot).Required();
    t.Field("playerRB", &StackingPlayerAnimation::playerRB).Required();
}

// Gives the top of the flight in scout heights. The steps do not line up exactly with the bands in
// WillFlail: 48 is still good for the second scout but already gives 2.5, not 2.
float StackingPlayerAnimation::JumpMultiplier(float val) {
    if (val < 28) return 1;
    if (val < 31) return 1.5f;
    if (val < 48) return 2;
    if (val < 52) return 2.5f;
    if (val < 66) return 3;
    return 3.5f;
}

// The good bands include both ends and do not overlap: 14 to 30, 31 to 48, and 49 to 65. A height
// of 40 is therefore good for the second scout only, and an unknown scout number fails.
bool StackingPlayerAnimation::WillFlail(int scoutNumber, int jumpHeight) {
    switch (scoutNumber) {
        case 0: return jumpHeight < 14 || jumpHeight > 30;
        case 1: return jumpHeight < 31 || jumpHeight > 48;
        case 2: return jumpHeight < 49 || jumpHeight > 65;
        default: return true;
    }
}

float StackingPlayerAnimation::LandingLift(int scoutNumber, int jumpHeight, float h) {
    // Every good run ends standing on the scouts below, whatever its arc; a height of 2.5
    // scouts would otherwise bring the middle scout down inside the bottom one.
    return WillFlail(scoutNumber, jumpHeight) ? 0.f : static_cast<float>(scoutNumber) * h;
}

void StackingPlayerAnimation::StartRun(Scene6Controller* controller, int scoutNumber, int jumpHeight) {
    // A stored controller marks the run as started, so a second call cannot restart it or change
    // its height.
    if (_controller || !controller) return;
    _controller = controller;
    ScoutNumber = scoutNumber;
    JumpHeight = jumpHeight;
    engine().log().Line(std::to_string(scoutNumber) + " : " + std::to_string(jumpHeight) + " : " +
                        Shortest(JumpMultiplier(static_cast<float>(JumpHeight))));
    willFlailOnDrop = WillFlail(scoutNumber, jumpHeight);
    StartRoutine(RunJumpAnimation());
}

Routine StackingPlayerAnimation::RunJumpAnimation() {
    float d = GetMovementReady(0, 1);
    SetAnimationMode(Mode::Runnning);
    co_await Wait(d);
    // Each leg's end points and mode are set with no wait between them, so a fixed step does not
    // pair the new mode with the old leg.
    d = GetMovementReady(1, 2);
    SetAnimationMode(Mode::Runnning);
    co_await Wait(d);
    d = GetMovementReady(2, 3);
    SetAnimationMode(Mode::Jump);
    // "Trampoline" goes out just before the hop lands, so the mat dips as the feet meet it.
    co_await Wait(d - 0.12f);
    _controller->SceneEvent("Trampoline", "");
    co_await Wait(0.12f);
    d = GetMovementReady(3, 4);
    SetAnimationMode(Mode::Jumping);
    AudioSystem::Play(engine(), "jump");
    co_await Wait(d);
    SetAnimationMode(Mode::Landed);
}

float StackingPlayerAnimation::GetMovementReady(int start, int end) {
    const auto& points = _controller->movePoints;
    startPos = points[static_cast<size_t>(start)]->position();
    endPos = points[static_cast<size_t>(end)]->position();
    segmentT = 0;
    // This is a count of fixed steps, since FixedUpdate adds 1 / segmentTotalTime each time; the
    // return value turns it into seconds for Wait. A distance of 5 at speed 0.1 is 50 steps, or 1
    // s with a fixed step of 0.02 s.
    segmentTotalTime = Vec3::Distance(startPos, endPos) / moveSpeed;
    return segmentTotalTime * engine().time().fixedDeltaTime;
}

void StackingPlayerAnimation::SetAnimationMode(Mode animMode) {
    bool known = true;
    bool on[4] = {false, false, false, false};
    switch (animMode) {
        case Mode::Idle: break;
        case Mode::Runnning: on[0] = true; break;
        case Mode::Jump: on[1] = true; break;
        case Mode::Jumping: on[2] = true; break;
        case Mode::Landed: on[3] = true; break;
        default: known = false; break;
    }
    // An unknown mode leaves the animator's flags as they were but is still stored in PlayerState.
    // Idle clears all four.
    if (known) {
        anim->SetBool("isRunning", on[0]);
        anim->SetBool("isJump", on[1]);
        anim->SetBool("isJumping", on[2]);
        anim->SetBool("isJumped", on[3]);
    }
    PlayerState = animMode;
}

void StackingPlayerAnimation::Place(Vec3 p) {
    playerRoot->SetPosition(p);
    playerRB->MovePosition(p);
}

void StackingPlayerAnimation::FixedUpdate() {
    if (PlayerState == Mode::Runnning) charRoot->SetRotation(Quat::Identity());
    if (PlayerState == Mode::Runnning || PlayerState == Mode::Jump || PlayerState == Mode::Jumping) {
        // The last addition can overshoot, for example from 0.98 to 1.02, which would carry the
        // scout past the end point.
        if (segmentT > 1) segmentT = 1;
        const float t = segmentT;
        const float arc = std::sin(std::numbers::pi_v<float> * t);
        float lift = 0;
        if (PlayerState == Mode::Jump && t < 1) lift = arc;
        if (PlayerState == Mode::Jumping) {
            const float landing = LandingLift(ScoutNumber, JumpHeight, playersHeight);
            if (t < 1) {
                const float apex = JumpMultiplier(static_cast<float>(JumpHeight)) * playersHeight;
                // The two halves meet at the apex, where arc is 1, and the second comes down to
                // the landing height instead of the ground. For the third scout at height 60 the
                // apex is 3 scouts and the landing 2, so at t = 0.75 the lift is about 2.7.
                lift = t <= 0.5f ? apex * arc : landing + (apex - landing) * arc;
                if (t > 0.95f && willFlailOnDrop) RagDollLocal();
            } else {
                // The flight is over but the landing comes from the timed sequence, which may
                // resume a few fixed steps later: wait at the landing height, not inside the
                // scouts below.
                lift = landing;
            }
        }
        Vec3 p = startPos + (endPos - startPos) * t;
        // When both points coincide the total is 0, so the leg is marked finished instead of
        // dividing by it.
        if (segmentTotalTime > 0) segmentT += 1 / segmentTotalTime;
        else segmentT = 1;
        Place({p.x, p.y + lift, p.z});
    } else if (PlayerState == Mode::Landed && !finishedAnimation) {
        Vec3 p = endPos;
        p.y += LandingLift(ScoutNumber, JumpHeight, playersHeight);
        Place(p);
        finishedAnimation = true;
        AudioSystem::Play(engine(), "landing");
        // The result is worked out again because willFlailOnDrop may already have been cleared by
        // RagDollLocal during the descent; reading it here would report a bad run as good.
        if (_controller) _controller->SceneEvent("CompletedRun", WillFlail(ScoutNumber, JumpHeight) ? "Failed" : "Good");
        // Catches a bad run that did not go limp in the air, as can happen when a short flight
        // steps over the stretch between 0.95 and 1.
        if (willFlailOnDrop) RagDollLocal();
    }
    // Pins the model to the root that Place moves, in every mode, so the two cannot drift apart.
    charRoot->SetLocalPosition({0, 0, 0});
}

void StackingPlayerAnimation::RagDollLocal() {
    // Clearing the flag first makes this a single event per run, although FixedUpdate tests it on
    // several steps.
    willFlailOnDrop = false;
    if (RagDollMaker* maker = object().GetComponent<RagDollMaker>()) maker->TurnOnRagDoll();
}

// Passes on a limb contact noticed by RagDollMaker, and the controller then makes the whole stack
// limp. Before StartRun there is no controller, so a contact with a waiting scout does nothing.
void StackingPlayerAnimation::RagDollCollision() {
    if (_controller) _controller->RagDollCollison();
}

}  // namespace levels::gymnastics
