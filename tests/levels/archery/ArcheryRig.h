#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "flow/EndPanelBounceIn.h"
#include "levels/archery/Scene5Controller.h"
#include "levels/archery/SwipeShooting.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Text.h"

// An engine with an archery scene loaded by itself (the shipped "Scene5" unless told
// otherwise; an empty scene for "") at 1280x720 (so a pull must pass 90 px), 60 frames a
// second, with one finger.
class ArcheryRig {
public:
    static constexpr float kDt = 1.f / 60.f;

    static std::filesystem::path DataDir() { return std::filesystem::path(BT_TEST_DATA) / "archery"; }

    explicit ArcheryRig(const std::string& scene = "Scene5", uint64_t seed = 1, int height = 720) {
        platform::EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        cfg.extraSceneDirs = {DataDir()};
        cfg.seed = seed;
        cfg.height = height;
        e = std::make_unique<platform::Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
        if (scene.empty()) {
            e->SetActiveScene(e->CreateScene("Empty"));
            return;
        }
        load = e->LoadSceneAdditive(scene);
        e->Frame(kDt);
        if (!load->failed() && load->scene()) e->SetActiveScene(load->scene());
    }

    platform::SceneObject* Obj(const std::string& path) const {
        auto slash = path.find('/');
        platform::SceneObject* root = e->Find(path.substr(0, slash));
        return !root || slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
    }
    levels::archery::Scene5Controller& ctl() const {
        return *Obj("SceneScripts")->GetComponent<levels::archery::Scene5Controller>();
    }
    levels::archery::SwipeShooting& input() const { return *ctl().swipe; }
    platform::SceneObject& aim() const { return *ctl().playerTarget; }
    flow::EndPanelBounceIn& panel() const { return *ctl().endPanel; }
    const std::string& message() const { return panel().tmpMessage->text; }

    void Frame() { e->Frame(kDt); }
    void Run(double seconds) {
        double end = e->time().time + seconds;
        while (e->time().time + 1e-6 < end) Frame();
    }
    // Runs frames until the condition holds or `limit` seconds have passed; answers whether it held.
    template <class F>
    bool RunUntil(F condition, double limit) {
        double end = e->time().time + limit;
        while (!condition()) {
            if (e->time().time > end) return false;
            Frame();
        }
        return true;
    }
    // The finger: down at a point, a straight glide of `frames` frames to another, up.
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
    // The finger stays down without moving.
    void Hold(int frames) {
        for (int i = 0; i < frames; ++i) {
            e->input().FingerMove(0, finger_);
            Frame();
        }
    }
    void Up() {
        e->input().FingerUp(0, finger_);
        Frame();
    }
    // Down, a pull of `pixels` straight down over `frames` frames, and the finger stays.
    void Pull(float pixels = 150, int frames = 10, platform::Vec2 from = {640, 500}) {
        Down(from);
        Glide(from + platform::Vec2{0, -pixels}, frames);
    }
    platform::Vec2 finger() const { return finger_; }

    std::unique_ptr<platform::Engine> e;
    std::shared_ptr<platform::SceneLoad> load;

private:
    platform::Vec2 finger_;
};
