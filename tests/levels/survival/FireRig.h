#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "flow/EndPanelBounceIn.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/services/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

// An engine with one shipped fire level (or the map) loaded, 60 frames a second, and a finger
// that drags tray pieces onto the fire place and swipes the drill.
class FireRig {
public:
    static constexpr float kDt = 1.f / 60.f;

    explicit FireRig(const std::string& scene, int width = 1280, int height = 720, bool devRun = false) {
        platform::EngineConfig cfg;
        cfg.devRun = devRun;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        cfg.width = width;
        cfg.height = height;
        e = std::make_unique<platform::Engine>(cfg);
        e->log().SetEcho(false);
        logs = std::make_unique<platform::LogCapture>(e->log());
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
        load = e->LoadSceneAdditive(scene);
        e->Frame(kDt);
        if (!load->failed() && load->scene()) e->SetActiveScene(load->scene());
    }
    ~FireRig() {
        logs.reset();
        e.reset();
    }

    platform::SceneObject* Obj(const std::string& path) const {
        auto slash = path.find('/');
        platform::SceneObject* root = e->Find(path.substr(0, slash));
        return !root || slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
    }
    bool Active(const std::string& path) const {
        platform::SceneObject* o = Obj(path);
        return o && o->activeInHierarchy();
    }
    flow::EndPanelBounceIn& panel() const { return *Obj("Result")->GetComponent<flow::EndPanelBounceIn>(); }
    const std::string& message() const { return panel().tmpMessage->text; }
    platform::Vec2 Centre(const std::string& path) const {
        return Obj(path)->GetComponent<platform::RectTransform>()->ScreenRect().center();
    }
    double now() const { return e->time().time; }

    void Frame() { e->Frame(kDt); }
    void Run(double seconds) {
        double end = now() + seconds;
        while (now() + 1e-6 < end) Frame();
    }
    // Press, a straight glide of `frames` frames, release.
    void Stroke(platform::Vec2 from, platform::Vec2 to, int frames = 12) {
        e->input().FingerDown(0, from);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            e->input().FingerMove(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            Frame();
        }
        e->input().FingerUp(0, to);
        Frame();
    }
    // Carries a tray piece onto the fire place's zone and lets go, then lets the tweens settle.
    void DragToZone(const std::string& item) {
        Stroke(Centre("Build/Tray/" + item), Centre("Build/DropZone"));
        Run(0.3);
    }
    // Back-and-forth swipes of half the screen's width, all in one stroke; with `until`, the
    // finger stops (and stays down) on the first frame after which it holds.
    void Swipes(int count, bool release = true, const std::function<bool()>& until = nullptr) {
        const float w = static_cast<float>(e->screen().width), y = static_cast<float>(e->screen().height) * 0.5f;
        platform::Vec2 p{w * 0.25f, y};
        e->input().FingerDown(0, p);
        Frame();
        for (int s = 0; s < count; ++s) {
            const float dir = s % 2 == 0 ? 1.f : -1.f;
            for (int i = 0; i < 10; ++i) {
                p.x += dir * w * 0.05f;
                e->input().FingerMove(0, p);
                Frame();
                if (until && until()) return;
            }
        }
        if (release) {
            e->input().FingerUp(0, p);
            Frame();
        }
    }

    std::unique_ptr<platform::Engine> e;
    std::unique_ptr<platform::LogCapture> logs;
    std::shared_ptr<platform::SceneLoad> load;
};
