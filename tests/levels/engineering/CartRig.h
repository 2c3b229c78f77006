#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Registration.h"
#include "flow/EndPanelBounceIn.h"
#include "flow/SceneControllerParent.h"
#include "levels/engineering/MoveTrackMulti.h"
#include "levels/engineering/Scene4Controller.h"
#include "levels/engineering/SoapboxCartCrashing.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Text.h"

// A level controller that only notes what it hears, with the game time of each event.
struct CartEventLog : flow::SceneControllerParent {
    std::vector<std::pair<std::string, std::string>> heard;
    std::vector<double> at;
    bool OnSceneEvent(const std::string& name, const std::string& args) override {
        heard.emplace_back(name, args);
        at.push_back(Now());
        return false;
    }
    size_t Count(const std::string& name) const {
        size_t n = 0;
        for (auto& h : heard) n += h.first == name;
        return n;
    }
};

// An engine at 1280x720 and 60 frames a second with one scene loaded by itself: the shipped
// "Scene4", or the small test course of tests/data/engineering/CartCourse.json.
class CartRig {
public:
    static constexpr float kDt = 1.f / 60.f;

    static std::filesystem::path DataDir() { return std::filesystem::path(BT_TEST_DATA) / "engineering"; }

    explicit CartRig(const std::string& scene = "CartCourse", const std::filesystem::path& sceneDir = DataDir()) {
        platform::EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        cfg.extraSceneDirs = {sceneDir};
        e = std::make_unique<platform::Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        e->registry().Register<CartEventLog>("CartEventLog");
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
    template <class C>
    C& Get(const std::string& path) const {
        return *Obj(path)->GetComponent<C>();
    }
    // The test course.
    levels::engineering::MoveTrackMulti& track() const { return Get<levels::engineering::MoveTrackMulti>("CartRide"); }
    levels::engineering::SoapboxCartCrashing& crash() const { return Get<levels::engineering::SoapboxCartCrashing>("Cart"); }
    CartEventLog& log() const { return Get<CartEventLog>("SceneScripts"); }
    platform::SceneObject& cart() const { return *track().goPlayerObject; }
    uint64_t steps() const { return e->system<platform::PhysicsWorld>()->stepCount(); }
    // The cart's heading about Y, in degrees from its heading at the start (-180..180).
    float yaw() const {
        float d = cart().localEulerAngles().y - track().startPlayerRot.y;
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
