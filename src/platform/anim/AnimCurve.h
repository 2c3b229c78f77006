#pragma once
#include <string>
#include <vector>

namespace platform {

// What a curve drives on its object.
enum class AnimProperty {
    Position,          // local position, 3 values
    Rotation,          // local rotation, written as Euler degrees, kept as a quaternion (4 values)
    Scale,             // local scale, 3 values
    AnchoredPosition,  // an interface element's anchored position, 2 values
    Alpha,             // an interface graphic's alpha, 1 value
};

const char* AnimPropertyName(AnimProperty p);
bool ParseAnimProperty(const std::string& name, AnimProperty& out);
// Values per key as stored (a rotation stores its quaternion).
int AnimPropertyWidth(AnimProperty p);

struct AnimKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};
};

// Keyframes on one property of one object below an animator. Before the first key and after
// the last the curve holds their values. Smooth curves pass through every key with slopes
// taken from the neighbouring keys (flat at the ends); rotations are interpolated as
// quaternions, the short way between neighbouring keys.
class AnimCurve {
public:
    std::string path;              // below the animator's object; "" is the object itself
    AnimProperty property = AnimProperty::Position;
    bool smooth = false;
    std::vector<AnimKey> keys;     // in increasing time

    void Evaluate(float time, float out[4]) const;
    float endTime() const { return keys.empty() ? 0 : keys.back().time; }
    // Makes neighbouring rotation keys lie on the same side, so that each turns the short way.
    void AlignRotations();
};

}  // namespace platform
