#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimController.h"
#include "platform/core/Component.h"

namespace platform {

template <class C>
class TypeBuilder;
class SceneObject;
class RectTransform;
class Graphic;

// Plays an AnimController's states on the objects below it. The machine steps in Update with
// the frame's game time; when the object becomes active (or the animator is enabled) it starts
// over in the default state. A disabled animator leaves the pose as it is. Without an avatar
// the machine still runs but moves nothing.
class Animator : public Component {
public:
    const AnimController* controller = nullptr;
    bool applyRootMotion = false;   // kept for the scene data; the animator never moves its own object
    float speed = 1;

    static void Describe(TypeBuilder<Animator>& t);

    // An unknown name logs one line and changes nothing.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    // At once, without a blend; the state it is in starts again.
    void Play(const std::string& stateName);
    // "" before the first state.
    const std::string& currentState() const;
    // Seconds the current state has played (its speed included), and that over the clip's length.
    float stateTime() const { return time_; }
    float normalizedTime() const;
    bool inTransition() const { return blendLeft_ > 0; }

    // The game lets a limp character's bones go: the curves are no longer applied.
    void ClearAvatar() { avatar_ = false; }
    bool hasAvatar() const { return avatar_; }

    // Moves the machine on by `seconds` (times `speed`) and applies the pose; Update calls it.
    void Advance(float seconds);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    struct Target {
        SceneObject* object = nullptr;
        std::weak_ptr<void> life;
        AnimProperty property = AnimProperty::Position;
        RectTransform* rect = nullptr;
        Graphic* graphic = nullptr;
        float from[4] = {0, 0, 0, 1};  // the value when the current blend began
    };
    struct BoundCurve {
        const AnimCurve* curve;
        int target;
    };
    bool Bind();
    void Enter(int state, float blend);
    void Apply();
    void ReadTarget(Target& t, float out[4]) const;
    void WriteTarget(Target& t, const float v[4]) const;
    std::string Where() const;

    const AnimController* bound_ = nullptr;
    std::vector<char> params_;
    std::vector<Target> targets_;
    std::vector<std::vector<BoundCurve>> stateCurves_;  // per state
    int current_ = -1;
    float time_ = 0;
    float blendLeft_ = 0, blendTotal_ = 0;
    bool avatar_ = true;
};

}  // namespace platform
