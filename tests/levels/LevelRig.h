#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/InputScript.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/services/Log.h"
#include "platform/ui/RectTransform.h"

// What a rig opens, said in a chain: LevelRigSetup("Scene5").Dir(DataDir()).Seed(7).
struct LevelRigSetup {
    explicit LevelRigSetup(std::string name) : scene(std::move(name)) {}
    LevelRigSetup& Dir(std::filesystem::path dir) { sceneDir = std::move(dir); return *this; }
    LevelRigSetup& Size(int w, int h) { width = w; height = h; return *this; }
    LevelRigSetup& Seed(uint64_t s) { seed = s; return *this; }
    LevelRigSetup& Dev(bool on) { devRun = on; return *this; }
    LevelRigSetup& Types(std::function<void(platform::ComponentRegistry&)> f) { extraTypes = std::move(f); return *this; }

    std::string scene;                  // empty: an empty active scene, nothing loaded
    std::filesystem::path sceneDir;     // a folder of test scenes besides the shipped ones
    int width = 1280, height = 720;
    uint64_t seed = 1;
    bool devRun = false;
    // Types a test adds to the game's own, such as an event log standing in for a controller.
    std::function<void(platform::ComponentRegistry&)> extraTypes;
};

// An engine with one scene loaded by itself, 60 frames a second, the log captured and one
// finger: what every level's test rig starts from.
class LevelRig {
public:
    static constexpr float kDt = 1.f / 60.f;

    explicit LevelRig(const LevelRigSetup& setup) {
        platform::EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        if (!setup.sceneDir.empty()) cfg.extraSceneDirs = {setup.sceneDir};
        cfg.width = setup.width;
        cfg.height = setup.height;
        cfg.seed = setup.seed;
        cfg.devRun = setup.devRun;
        e = std::make_unique<platform::Engine>(cfg);
        e->log().SetEcho(false);
        logs = std::make_unique<platform::LogCapture>(e->log());
        app::RegisterAllComponents(e->registry());
        if (setup.extraTypes) setup.extraTypes(e->registry());
        app::AddSystems(*e);
        if (setup.scene.empty()) {
            e->SetActiveScene(e->CreateScene("Empty"));
            return;
        }
        load = e->LoadSceneAdditive(setup.scene);
        e->Frame(kDt);
        if (!load->failed() && load->scene()) e->SetActiveScene(load->scene());
    }
    ~LevelRig() {
        logs.reset();
        e.reset();
    }
    LevelRig(const LevelRig&) = delete;
    LevelRig& operator=(const LevelRig&) = delete;

    // "Root" or "Root/Child/Grandchild".
    platform::SceneObject* Obj(const std::string& path) const {
        auto slash = path.find('/');
        platform::SceneObject* root = e->Find(path.substr(0, slash));
        return !root || slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
    }
    template <class C>
    C& Get(const std::string& path) const {
        return *Obj(path)->GetComponent<C>();
    }
    bool Active(const std::string& path) const {
        platform::SceneObject* o = Obj(path);
        return o && o->activeInHierarchy();
    }
    platform::Vec2 Centre(const std::string& path) const {
        return Obj(path)->GetComponent<platform::RectTransform>()->ScreenRect().center();
    }
    double now() const { return e->time().time; }
    uint64_t steps() const { return e->system<platform::PhysicsWorld>()->stepCount(); }

    void Frame(float dt = kDt) { e->Frame(dt); }
    void Run(double seconds) {
        double end = now() + seconds;
        while (now() + 1e-6 < end) Frame();
    }
    // Frames until the condition holds or `limit` seconds have passed; answers whether it held.
    template <class F>
    bool RunUntil(F condition, double limit = 30) {
        double end = now() + limit;
        while (!condition()) {
            if (now() > end) return false;
            Frame();
        }
        return true;
    }

    // Plays a recorded script of tests/data/scripts/ in this process as the player does (the
    // script's input for each frame, then the frame) until it quits or `limit` seconds have
    // passed; answers the script's first problem, empty when there was none.
    std::string PlayScript(const std::string& name, double limit) {
        app::InputScript script;
        std::string err;
        if (!script.Load((std::filesystem::path(BT_TEST_DATA) / "scripts" / name).string(), err)) return err;
        auto locate = [this](const std::string& n, platform::Vec2& at) {
            platform::SceneObject* o = e->Find(n);
            auto* rect = o ? o->GetComponent<platform::RectTransform>() : nullptr;
            if (rect) at = rect->ScreenRect().center();
            return rect != nullptr;
        };
        while (!script.quitRequested() && now() < limit) {
            script.Apply(now(), e->input(), locate);
            Frame();
        }
        return script.problems().empty() ? "" : script.problems().front();
    }

    // The finger: down at a point, straight glides of `frames` frames, held still, up.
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
    // Down, a glide, up.
    void Stroke(platform::Vec2 from, platform::Vec2 to, int frames = 12) {
        Down(from);
        Glide(to, frames);
        Up();
    }
    platform::Vec2 finger() const { return finger_; }

    std::unique_ptr<platform::Engine> e;
    std::unique_ptr<platform::LogCapture> logs;
    std::shared_ptr<platform::SceneLoad> load;

private:
    platform::Vec2 finger_;
};
