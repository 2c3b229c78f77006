/*
 * Turns a camera's fields and its object's pose into matrices, converts points between screen and
 * world, and orders the cameras of an engine. Both conversions take their size from ScreenSize and
 * their lens from ProjectionMatrix, which keeps them inverse to each other for points in front of
 * the camera. Top and Main both choose from InDrawOrder.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace platform {

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView).Positive().Max(179.9);
    t.Field("nearClip", &Camera::nearClip).Positive();
    t.Field("farClip", &Camera::farClip).Positive();
    t.Field("depth", &Camera::depth);
    t.Field("clearMode", &Camera::clearMode).Range(0, 2);
    t.Field("background", &Camera::background);
}

float Camera::EffectiveFieldOfView() const { return std::clamp(fieldOfView, 0.01f, 179.9f); }

void Camera::ScreenSize(int& w, int& h) const {
    Engine* e = objectPtr() ? object().engine() : Engine::CurrentOrNull();
    // At least 1 each way, because the conversions below divide by these sizes.
    w = e ? std::max(1, e->screen().width) : 1280;
    h = e ? std::max(1, e->screen().height) : 720;
}

Mat4 Camera::ViewMatrix() const {
    // The camera's own scale never distorts the view.
    return Mat4::TRS(object().position(), object().rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    float n = std::max(nearClip, 1e-4f);
    // Keeps far beyond near, so the depth range is not empty: near 10 with far 5 gives a far of
    // 10.01.
    float f = std::max(farClip, n * 1.001f);
    return Mat4::Perspective(EffectiveFieldOfView(), aspect, n, f);
}

Mat4 Camera::ViewProjection(int width, int height) const {
    return ProjectionMatrix(static_cast<float>(width) / static_cast<float>(std::max(1, height))) * ViewMatrix();
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    int w, h;
    ScreenSize(w, h);
    Vec3 ndc = ViewProjection(w, h).MultiplyPoint(world);
    // The z handed back is the distance along the view axis, not the projected depth, because
    // ScreenToWorldPoint expects that distance.
    float depthAlong = ViewMatrix().MultiplyPoint3x4(world).z;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(w), (ndc.y * 0.5f + 0.5f) * static_cast<float>(h), depthAlong};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    int w, h;
    ScreenSize(w, h);
    Mat4 p = ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h));
    float nx = screen.x / static_cast<float>(w) * 2.f - 1.f;
    float ny = screen.y / static_cast<float>(h) * 2.f - 1.f;
    // Undoes the projection by hand. At x = 960 on a screen 1280 wide, nx is 0.5; times the
    // distance and divided by the matrix's x scale, it gives the sideways offset in view space.
    Vec3 view{nx * screen.z / p.at(0, 0), ny * screen.z / p.at(1, 1), screen.z};
    return Mat4::TRS(object().position(), object().rotation(), Vec3::One()).MultiplyPoint3x4(view);
}

std::vector<Camera*> Camera::InDrawOrder(const Engine& engine) {
    std::vector<Camera*> cams = LiveList<Camera>::InWorld(engine);
    // Stable, so cameras of equal depth keep the order of the live list from one call to the next.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cams;
}

Camera* Camera::Top(const Engine& engine) {
    auto cams = InDrawOrder(engine);
    return cams.empty() ? nullptr : cams.back();
}

Camera* Camera::Main() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    auto cams = InDrawOrder(*e);
    // Searched from the back, so among several tagged cameras the one drawn last wins. With none
    // tagged the result is the same as Top's.
    for (auto it = cams.rbegin(); it != cams.rend(); ++it)
        if ((*it)->object().tag() == "MainCamera") return *it;
    return cams.empty() ? nullptr : cams.back();
}

}  // namespace platform
