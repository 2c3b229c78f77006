#pragma once
// A headless engine with every game component registered and a "SceneScripts" object whose
// controller writes down the scene events it hears, with the frame each came on.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "flow/SceneControllerParent.h"
#include "platform/core/Engine.h"

namespace bttest {

struct HeardEvent {
    std::string name, args;
    long frame;
};

class EventRecorder : public flow::SceneControllerParent {
public:
    std::vector<HeardEvent> heard;
    int Count(const std::string& name) const {
        int n = 0;
        for (const HeardEvent& h : heard) n += h.name == name;
        return n;
    }
    // The events in order as "name(args)", comma separated.
    std::string Sequence() const {
        std::string s;
        for (const HeardEvent& h : heard) s += (s.empty() ? "" : ", ") + h.name + "(" + h.args + ")";
        return s;
    }

protected:
    bool OnSceneEvent(const std::string& name, const std::string& args) override {
        heard.push_back({name, args, engine().time().frameCount});
        return true;
    }
};

struct InputRig {
    static constexpr float kDt = 1.f / 60.f;
    std::unique_ptr<platform::Engine> e;
    EventRecorder* events = nullptr;
    bool mouse = false;  // drive the mouse instead of a finger

    // With a scene name, loads that file from tests/data/input (its "SceneScripts" carries an
    // "EventRecorder"); without, an empty scene with the recorder.
    explicit InputRig(int width = 1280, int height = 720, const std::string& scene = "") {
        platform::EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        cfg.extraSceneDirs = {std::filesystem::path(BT_TEST_DATA) / "input"};
        cfg.width = width;
        cfg.height = height;
        e = std::make_unique<platform::Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        e->registry().Register<EventRecorder>("EventRecorder");
        app::AddSystems(*e);
        if (scene.empty()) {
            e->SetActiveScene(e->CreateScene("InputTest"));
            events = e->CreateObject(flow::SceneControllerParent::kSceneScripts)->AddComponent<EventRecorder>();
            return;
        }
        load = e->LoadSceneAdditive(scene);
        Frame();
        if (load->failed() || !load->scene()) return;
        e->SetActiveScene(load->scene());
        events = Obj("SceneScripts")->GetComponent<EventRecorder>();
        Frame();  // everything has started
    }

    // An object by its path from a root, "Canvas/Tray/A".
    platform::SceneObject* Obj(const std::string& path) const {
        auto slash = path.find('/');
        platform::SceneObject* root = e->Find(path.substr(0, slash));
        return !root || slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
    }

    void Frame() { e->Frame(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Down(platform::Vec2 p) {
        finger = p;
        if (mouse) e->input().MouseDown(p); else e->input().FingerDown(0, p);
        Frame();
    }
    // A straight glide by `by` over `frames` frames from where the pointer is.
    void Glide(platform::Vec2 by, int frames) {
        platform::Vec2 from = finger;
        for (int i = 1; i <= frames; ++i) {
            finger = from + by * (static_cast<float>(i) / static_cast<float>(frames));
            if (mouse) e->input().MouseMove(finger); else e->input().FingerMove(0, finger);
            Frame();
        }
    }
    void Up() {
        if (mouse) e->input().MouseUp(finger); else e->input().FingerUp(0, finger);
        Frame();
    }
    long frame() const { return e->time().frameCount; }

    platform::Vec2 finger;
    std::shared_ptr<platform::SceneLoad> load;
};

}  // namespace bttest
