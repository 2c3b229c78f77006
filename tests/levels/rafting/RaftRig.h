#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "flow/EndPanelBounceIn.h"
#include "levels/rafting/MoveTrack.h"
#include "levels/rafting/Scene3Controller.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Text.h"

// An engine with the rafting test stream (tests/data/rafting/RaftStream.json) loaded by itself,
// at 1280x720 (so the steering threshold is 213 px) and 60 frames a second, with one finger.
class RaftRig {
public:
    static constexpr float kDt = 1.f / 60.f;

    static std::filesystem::path DataDir() { return std::filesystem::path(BT_TEST_DATA) / "rafting"; }

    explicit RaftRig(const std::string& scene = "RaftStream", const std::filesystem::path& sceneDir = DataDir(),
                     int width = 1280, int height = 720) {
        platform::EngineConfig cfg;
        cfg.width = width;
        cfg.height = height;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        cfg.extraSceneDirs = {sceneDir};
        e = std::make_unique<platform::Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
        load = e->LoadSceneAdditive(scene);
        e->Frame(kDt);
        if (!load->failed() && load->scene()) e->SetActiveScene(load->scene());
    }

    platform::SceneObject* Obj(const std::string& path) const {
        auto slash = path.find('/');
        platform::SceneObject* root = e->Find(path.substr(0, slash));
        return !root || slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
    }
    platform::SceneObject& raft() const { return *Obj("Raft"); }
    levels::rafting::MoveTrack& track() const { return *Obj("RaftRide")->GetComponent<levels::rafting::MoveTrack>(); }
    flow::EndPanelBounceIn& panel() const { return *Obj("Result")->GetComponent<flow::EndPanelBounceIn>(); }
    const std::string& message() const { return panel().tmpMessage->text; }
    uint64_t steps() const { return e->system<platform::PhysicsWorld>()->stepCount(); }
    // The raft's heading about Y, in degrees from its heading at the start (-180..180).
    float yaw() const {
        float d = raft().eulerAngles().y - track().startPlayerRot.y;
        while (d > 180) d -= 360;
        while (d < -180) d += 360;
        return d;
    }

    void Frame() { e->Frame(kDt); }
    void Run(double seconds) {
        double end = e->time().time + seconds;
        while (e->time().time + 1e-6 < end) Frame();
    }
    // The finger: down at a point, then a straight glide of `frames` frames to another.
    void Down(platform::Vec2 p) {
        finger_ = p;
        e->input().FingerDown(0, p);
        Frame();
    }
    void Glide(platform::Vec2 to, int frames) {
        platform::Vec2 from = finger_;
        for (int i = 1; i <= frames; ++i) {
            finger_ = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
            e->input().FingerMove(0, finger_);
            Frame();
        }
    }
    void Up() {
        e->input().FingerUp(0, finger_);
        Frame();
    }
    platform::Vec2 finger() const { return finger_; }

    std::unique_ptr<platform::Engine> e;
    std::shared_ptr<platform::SceneLoad> load;

private:
    platform::Vec2 finger_;
};
