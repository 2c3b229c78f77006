#pragma once
// A headless engine with the interface system and one canvas, plus helpers to
// build elements and to press, move and lift a finger or the mouse.
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceSystem.h"
#include "platform/ui/RectTransform.h"

namespace bttest {

struct UiWorld {
    std::unique_ptr<platform::Engine> engine;
    platform::InterfaceSystem* ui = nullptr;
    platform::SceneObject* root = nullptr;
    platform::Canvas* canvas = nullptr;
    bool useTouch = true;

    explicit UiWorld(int width = 1920, int height = 1080, bool drawn = true) {
        platform::EngineConfig cfg;
        cfg.width = width;
        cfg.height = height;
        cfg.drawn = drawn;
        engine = std::make_unique<platform::Engine>(cfg);
        engine->log().SetEcho(false);
        ui = engine->AddSystem(std::make_unique<platform::InterfaceSystem>(*engine));
        engine->CreateScene("Test");
        root = engine->CreateObject("Canvas");
        canvas = root->AddComponent<platform::Canvas>();
        root->AddComponent<platform::RectTransform>();
    }

    // An element with a rectangle; a centred 100 x 100 box unless told otherwise.
    platform::SceneObject* Element(const std::string& name, platform::SceneObject* parent = nullptr,
                                   platform::Vec2 pos = {}, platform::Vec2 size = {100, 100},
                                   platform::Vec2 anchorMin = {0.5f, 0.5f}, platform::Vec2 anchorMax = {0.5f, 0.5f},
                                   platform::Vec2 pivot = {0.5f, 0.5f}) {
        platform::SceneObject* o = engine->CreateObject(name, parent ? parent : root);
        auto* r = o->AddComponent<platform::RectTransform>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        r->sizeDelta = size;
        r->SetAnchoredPosition(pos);
        return o;
    }
    // An element with a plain image that catches pointer hits.
    platform::SceneObject* Panel(const std::string& name, platform::SceneObject* parent = nullptr,
                                 platform::Vec2 pos = {}, platform::Vec2 size = {100, 100}) {
        platform::SceneObject* o = Element(name, parent, pos, size);
        o->AddComponent<platform::Image>();
        return o;
    }

    void Frame() { engine->Frame(1.f / 60.f); }
    void Press(platform::Vec2 p) {
        if (useTouch) engine->input().FingerDown(0, p); else engine->input().MouseDown(p);
        Frame();
    }
    void Move(platform::Vec2 p) {
        if (useTouch) engine->input().FingerMove(0, p); else engine->input().MouseMove(p);
        Frame();
    }
    void Release(platform::Vec2 p) {
        if (useTouch) engine->input().FingerUp(0, p); else engine->input().MouseUp(p);
        Frame();
    }
    // Press at `from`, move there in `steps` even steps, lift at `to`.
    void Drag(platform::Vec2 from, platform::Vec2 to, int steps = 4) {
        Press(from);
        for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
        Release(to);
    }
};

}  // namespace bttest
