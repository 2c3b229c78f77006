#pragma once
#include <functional>
#include <string>

#include "flow/EndPanelBounceIn.h"
#include "levels/LevelRig.h"
#include "platform/ui/Text.h"

// One shipped fire level (or the map) loaded, and a finger that drags tray pieces onto the
// fire place and swipes the drill.
class FireRig : public LevelRig {
public:
    explicit FireRig(const std::string& scene, int width = 1280, int height = 720, bool devRun = false)
        : LevelRig(LevelRigSetup(scene).Size(width, height).Dev(devRun)) {}

    flow::EndPanelBounceIn& panel() const { return Get<flow::EndPanelBounceIn>("Result"); }
    const std::string& message() const { return panel().tmpMessage->text; }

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
};
