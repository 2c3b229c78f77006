/*
 * Drives the cart along its course in two loops that share their state. SetUpMove loads a
 * segment's end points, duration and start time; FixedUpdate places the cart by elapsed time,
 * calls SetUpMove again when that time is up, and sends "Finished" after the last segment. Update
 * reads the strokes, and MoveVehicle turns them into movingLR, the sideways step FixedUpdate adds
 * to Z. Start leaves the cart still, so the ride needs a first SetUpMove after it.
 */
#include "levels/engineering/MoveTrackMulti.h"

#include <algorithm>
#include <string>

#include "flow/SceneControllerParent.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"

namespace levels::engineering {

using namespace platform;
using input::Swipe;

void MoveTrackMulti::Describe(TypeBuilder<MoveTrackMulti>& t) {
    t.Field("startPosition", &MoveTrackMulti::startPosition);
    t.Field("movePositions", &MoveTrackMulti::movePositions).Required();
    t.Field("movePositionTimes", &MoveTrackMulti::movePositionTimes).Required().Positive().Max(600);
    t.Field("moveEaseTypes", &MoveTrackMulti::moveEaseTypes).Required().Range(0, kEaseCount - 1);
    t.Field("moveAngleAdjusts", &MoveTrackMulti::moveAngleAdjusts).Required();
    t.Field("goPlayerObject", &MoveTrackMulti::goPlayerObject).Required();
    t.Field("goCamera", &MoveTrackMulti::goCamera).Required();
    t.Field("cameraOffSet", &MoveTrackMulti::cameraOffSet);
    t.Field("goCarAdjust", &MoveTrackMulti::goCarAdjust).Required();
}

namespace {

// The entries a per-segment list holds, by its field name.
size_t EntriesOf(const MoveTrackMulti& m, const std::string& field) {
    if (field == "movePositionTimes") return m.movePositionTimes.size();
    if (field == "moveEaseTypes") return m.moveEaseTypes.size();
    if (field == "moveAngleAdjusts") return m.moveAngleAdjusts.size();
    // Reached for movePositions itself, since AddSegmentChecks passes only the four list names.
    return m.movePositions.size();
}

}  // namespace

// Lets SetUpMove index every list by segment without a check of its own. Longer lists pass: for 3
// segments, 2 times are refused but 4 are accepted.
void MoveTrackMulti::AddSegmentChecks(ComponentType& type) {
    for (FieldInfo& f : type.fields) {
        const std::string field = f.name;
        if (field != "movePositions" && field != "movePositionTimes" && field != "moveEaseTypes" &&
            field != "moveAngleAdjusts")
            continue;
        // After the read, a check that runs once the whole file is built, so that it sees the
        // final lists whatever order the fields and overrides come in. It reports against
        // this field's file, object and component.
        f.afterRead = [field](Component& c, FieldReader& r) {
            auto* m = static_cast<MoveTrackMulti*>(&c);
            r.Defer([m, field](std::string& e) {
                size_t segments = m->movePositions.size();
                if (segments == 0) {
                    e = "the course needs at least one segment in movePositions";
                    return false;
                }
                size_t n = EntriesOf(*m, field);
                if (n >= segments) return true;
                e = "has " + std::to_string(n) + " entries for the " + std::to_string(segments) +
                    " segments of movePositions; every segment needs one";
                return false;
            });
        };
    }
}

void MoveTrackMulti::Start() {
    CommonStart();
    rb = goPlayerObject->GetComponent<RigidBody>();
    moving = false;
    pos = startPosition;
    sMoveIndex = 0;
    startPlayerRot = goPlayerObject->localEulerAngles();
    startCarAdjustRot = goCarAdjust->localEulerAngles();
}

// Begins the next segment and returns true if it is the last or none is left: with 3 segments, the
// calls return false, false, true.
bool MoveTrackMulti::SetUpMove() {
    // Past the last segment there is nothing to begin: the ride is over.
    if (sMoveIndex >= segmentCount()) return true;
    startTime = static_cast<float>(Now());
    moving = true;
    // Must come before eMovePos is overwritten, because a later segment starts at the previous
    // one's end.
    sMovePos = sMoveIndex == 0 ? startPosition : eMovePos;
    const size_t i = static_cast<size_t>(sMoveIndex);
    eMovePos = movePositions[i];
    moveTime = movePositionTimes[i];
    moveType = moveEaseTypes[i];
    engine().tweens().RotateLocalTo(*goCarAdjust, goCarAdjust->localEulerAngles() + moveAngleAdjusts[i], 0.3f);
    ++sMoveIndex;
    return sMoveIndex >= segmentCount();
}

void MoveTrackMulti::Update() {
    if (!moving) return;
    bool stroke = false;
    if (canSteer) {
        stroke = GetTouchInput();
        if (!stroke) stroke = GetMouseInput();
    }
    // No stroke, or steering switched off, straightens the cart, ends the drift and lets the next
    // stroke turn it again.
    if (!stroke) {
        StartRoutine(MoveVehicle(swipeDirection, Swipe::None));
        swipeDirection = Swipe::None;
        currentSwipeCompleted = false;
        return;
    }
    float length = Vec2::Distance(startTouch, currentTouch);
    Swipe dir = GetSwipeDirByTouch(currentTouch - lastTouch, true);
    swipeDirection = dir;
    if (dir != Swipe::Left && dir != Swipe::Right) return;
    if (dir == lastSwipeDirection) {
        // No scale is known for the screen (dpcm holds 0): the length is then taken in pixels
        // rather than divided by zero, which would let NaN decide.
        float measured = dpcm > 0 ? length / dpcm : length;
        // The flag allows one turn per stroke and direction. With dpcm at 40, 100 pixels measure
        // 2.5 and pass the default threshold of 2.
        if (!currentSwipeCompleted && measured > minSwipeDistance) {
            currentSwipeCompleted = true;
            StartRoutine(MoveVehicle(lastSwipeDirection, dir));
        }
        return;
    }
    // A switch between left and right measures from here, so travel in the old direction does not
    // count towards the new turn.
    lastSwipeDirection = dir;
    startTouch = currentTouch;
    currentSwipeCompleted = false;
}

// The turns are taken from the rotation saved in Start, not the current one, so repeated swipes do
// not add up.
Routine MoveTrackMulti::MoveVehicle(Swipe, Swipe newDir) {
    TweenEngine& tw = engine().tweens();
    if (newDir == Swipe::Left) {
        tw.RotateLocalTo(*goPlayerObject, startPlayerRot + Vec3{0, -kTurnDegrees, 0}, 0.4f);
        movingLR = kDrift;
    } else if (newDir == Swipe::Right) {
        tw.RotateLocalTo(*goPlayerObject, startPlayerRot + Vec3{0, kTurnDegrees, 0}, 0.4f);
        movingLR = -kDrift;
    } else if (newDir == Swipe::None) {
        tw.RotateLocalTo(*goPlayerObject, startPlayerRot, 0.4f);
        movingLR = 0;
    }
    co_await Wait(0.1f);
}

void MoveTrackMulti::FixedUpdate() {
    if (!moving) return;
    float t = (static_cast<float>(Now()) - startTime) / moveTime;
    if (t > 1) {
        // The new segment's clock starts now, so any overrun is dropped and the cart keeps its
        // place for this step.
        if (sMoveIndex < segmentCount()) {
            SetUpMove();
            return;
        }
        moving = false;
        if (sp) sp->SceneEvent("Finished", "");
        return;
    }
    t = std::clamp(t, 0.f, 1.f);
    // With startTime 10 and moveTime 4, t is 0.25 at time 11, so an x going from 0 to 20 stands at
    // 5.
    pos.x = sMovePos.x + (eMovePos.x - sMovePos.x) * t;
    pos.y = sMovePos.y + (eMovePos.y - sMovePos.y) * t;
    // Z ignores the segment's end points and grows by a fixed amount per physics step: 10 steps at
    // 0.07 drift 0.7.
    pos.z += movingLR;
    object().SetPosition(pos);
    goPlayerObject->SetPosition(pos);
    if (rb) rb->MovePosition(pos);
    Vec3 c = goCamera->position();
    // The camera keeps its own Z, so it does not follow the sideways drift.
    goCamera->SetPosition({pos.x + cameraOffSet.x, pos.y + cameraOffSet.y, c.z});
}

// The next Update of a moving cart then sees no stroke and straightens it.
void MoveTrackMulti::StopSteering() { canSteer = false; }

// Ends the ride without "Finished", since FixedUpdate returns before it can send it.
void MoveTrackMulti::Collided() { moving = false; }

}  // namespace levels::engineering
