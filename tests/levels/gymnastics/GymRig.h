#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "flow/EndPanelBounceIn.h"
#include "levels/gymnastics/RagDollMaker.h"
#include "levels/gymnastics/Scene6Controller.h"
#include "levels/gymnastics/StackingPlayerAnimation.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/scenefile/ComponentRegistry.h"

// The shipped Gymnastics level opened by itself (no map, no game manager), at 1280x720 and 60
// frames a second. Taps go to the controller as the level's tap recognizer sends them.
class GymRig {
public:
    static constexpr float kDt = 1.f / 60.f;
    using Mode = levels::gymnastics::PlayStackingAnimationAction;

    explicit GymRig(const std::string& scene = "Scene6") {
        platform::EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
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
    levels::gymnastics::Scene6Controller& ctl() const {
        return *Obj("SceneScripts")->GetComponent<levels::gymnastics::Scene6Controller>();
    }
    flow::EndPanelBounceIn& panel() const { return *Obj("Result")->GetComponent<flow::EndPanelBounceIn>(); }
    levels::gymnastics::StackingPlayerAnimation& runner(int i) const { return *ctl().runner(i); }
    levels::gymnastics::RagDollMaker& ragdoll(int i) const {
        return *ctl().scout(i)->GetComponent<levels::gymnastics::RagDollMaker>();
    }
    double now() const { return e->time().time; }

    void Frame(float dt = kDt) { e->Frame(dt); }
    void Run(double seconds) {
        double end = now() + seconds;
        while (now() + 1e-6 < end) Frame();
    }
    // Frames until `done` holds or `limit` seconds have passed; answers whether it held.
    bool RunUntil(const std::function<bool()>& done, double limit = 30) {
        double end = now() + limit;
        while (!done()) {
            if (now() > end) return false;
            Frame();
        }
        return true;
    }
    void Tap() { ctl().SceneEvent("Tap", ""); }
    // Waits for the needle to swing to the angle that gives this jump height, then taps.
    bool TapAtHeight(int jumpHeight) {
        bool ok = RunUntil([&] { return !ctl().needleStopped() && ctl().JumpHeightNow() == jumpHeight; }, 30);
        if (ok) Tap();
        return ok;
    }
    // A tap at this height, then frames until that scout's run has been reported.
    bool PlayScout(int jumpHeight) {
        int i = ctl().scoutsMade() - 1;
        if (!TapAtHeight(jumpHeight)) return false;
        return RunUntil([&] { return runner(i).finished(); }, 20);
    }

    std::unique_ptr<platform::Engine> e;
    std::shared_ptr<platform::SceneLoad> load;
};
