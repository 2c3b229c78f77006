/*
 * Fits a canvas object to the screen. ScreenSize feeds ScaleFor, and its factor both divides the
 * screen into canvas units in LocalRect and scales the object in ApplyLayoutAsRoot, so the two
 * agree. Awake lays out once; a later screen change shows on the object at the next layout call.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("sortOrder", &Canvas::sortOrder);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("match", &Canvas::match).Range(0, 1);
}

Vec2 Canvas::ScreenSize() const {
    Engine* e = objectPtr() ? object().engine() : Engine::CurrentOrNull();
    return e ? Vec2{static_cast<float>(e->screen().width), static_cast<float>(e->screen().height)} : referenceResolution;
}

float Canvas::scaleFactor() const { return ScaleFor(ScreenSize()); }

float Canvas::ScaleFor(Vec2 screen) const {
    const float w = screen.x, h = screen.y;
    // Guards the logarithms and divisions below, and the division by the factor in LocalRect.
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    // Compared bit for bit: the same inputs give the same answer.
    const float key[5] = {w, h, referenceResolution.x, referenceResolution.y, match};
    // The initial key of -1s cannot match, since w and h are positive here, so the first call
    // computes.
    if (std::memcmp(key, scaleFor_, sizeof key) != 0) {
        float m = std::clamp(match, 0.f, 1.f);
        // A weighted geometric mean of both ratios: 3840x1080 against 1920x1080 has ratios 2 and
        // 1, so match 0 gives 2, match 1 gives 1 and 0.5 gives about 1.414.
        scale_ = std::exp((1 - m) * std::log(w / referenceResolution.x) + m * std::log(h / referenceResolution.y));
        std::memcpy(scaleFor_, key, sizeof key);
    }
    return scale_;
}

UiRect Canvas::LocalRect() const {
    const Vec2 screen = ScreenSize();
    float s = ScaleFor(screen);
    Vec2 half{screen.x / s * 0.5f, screen.y / s * 0.5f};
    return {-half, half};
}

bool Canvas::isRoot() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::ApplyLayout() {
    if (!objectPtr() || !isRoot()) return;
    ApplyLayoutAsRoot();
}

void Canvas::ApplyLayoutAsRoot() {
    const Vec2 screen = ScreenSize();
    float w = screen.x, h = screen.y;
    float s = ScaleFor(screen);
    SceneObject& o = object();
    Vec3 pos{w * 0.5f, h * 0.5f, 0.f};
    Vec3 scale{s, s, 1.f};
    // Written only on change, so that the transform's version moves only when the screen does.
    if (o.parent()) {
        // Under a parent the world position is set, so the parent's own offset cannot move the
        // canvas off the centre.
        if (!(o.position() == pos)) o.SetPosition(pos);
    } else if (!(o.localPosition() == pos)) {
        o.SetLocalPosition(pos);
    }
    if (!(o.localScale() == scale)) o.SetLocalScale(scale);
    if (!(o.localRotation() == Quat::Identity())) o.SetLocalRotation(Quat::Identity());
}

void Canvas::Awake() { ApplyLayout(); }

}  // namespace platform
