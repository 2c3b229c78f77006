#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/render/LiveList.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

class Engine;

// A view of the world. Cameras draw in `depth` order, lower first, each over the last;
// one that clears to the sky or a colour hides every camera below it.
class Camera : public Component {
public:
    enum class ClearMode { Sky = 0, SolidColor = 1, DepthOnly = 2 };

    float fieldOfView = 60;      // vertical, degrees; the game zooms by changing it
    float nearClip = 0.1f;
    float farClip = 1000;
    int depth = 0;
    ClearMode clearMode = ClearMode::Sky;
    Color background{0.55f, 0.75f, 0.95f, 1};

    static void Describe(TypeBuilder<Camera>& t);

    Camera() : live_(this) {}

    // World to pixels of the engine's screen (origin bottom left); z is the distance in front
    // of the camera along its forward axis, in world units.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The inverse: a pixel and a distance in front of the camera to a world point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // Projection times view for a screen of this many pixels.
    Mat4 ViewProjection(int width, int height) const;
    // The field of view actually used: run-time changes may leave the valid range.
    float EffectiveFieldOfView() const;

    // The active camera tagged "MainCamera" (the deepest of them), else the deepest camera.
    static Camera* Main();
    // The camera that draws last, on top of all others; null when none is active.
    static Camera* Top(const Engine& engine);
    // Active cameras of the engine's world, lowest depth first (creation order breaks ties).
    static std::vector<Camera*> InDrawOrder(const Engine& engine);

private:
    void ScreenSize(int& w, int& h) const;
    LiveList<Camera> live_;
};

}  // namespace platform
