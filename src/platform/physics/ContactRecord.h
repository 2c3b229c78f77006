#pragma once
#include <cstdint>

#include "platform/math/Vec3.h"

namespace platform {

struct ColliderSlot;

// Two colliders touching in one step; `first` has the lower serial.
struct ContactRecord {
    uint64_t firstSerial = 0, secondSerial = 0;
    ColliderSlot* first = nullptr;
    ColliderSlot* second = nullptr;
    Vec3 point;
    Vec3 normal;          // from the second collider towards the first
    float relativeSpeed = 0;

    // The record of `a` touching `b`, put in serial order; `normalTowardsA` points from b to a.
    static ContactRecord Between(ColliderSlot* a, ColliderSlot* b, Vec3 point, Vec3 normalTowardsA, float relativeSpeed);

    bool SamePair(const ContactRecord& o) const { return firstSerial == o.firstSerial && secondSerial == o.secondSerial; }
    bool operator<(const ContactRecord& o) const {
        return firstSerial != o.firstSerial ? firstSerial < o.firstSerial : secondSerial < o.secondSerial;
    }
};

}  // namespace platform
