#pragma once
#include <string>

#include "flow/EndPanelBounceIn.h"
#include "levels/LevelRig.h"
#include "levels/gymnastics/RagDollMaker.h"
#include "levels/gymnastics/Scene6Controller.h"
#include "levels/gymnastics/StackingPlayerAnimation.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/Image.h"

// The shipped Gymnastics level opened by itself (no map, no game manager), at 1280x720. Taps
// go to the controller as the level's tap recognizer sends them.
class GymRig : public LevelRig {
public:
    using Mode = levels::gymnastics::PlayStackingAnimationAction;

    explicit GymRig(const std::string& scene = "Scene6") : LevelRig(LevelRigSetup(scene)) {}

    levels::gymnastics::Scene6Controller& ctl() const { return Get<levels::gymnastics::Scene6Controller>("SceneScripts"); }
    flow::EndPanelBounceIn& panel() const { return Get<flow::EndPanelBounceIn>("Result"); }
    levels::gymnastics::StackingPlayerAnimation& runner(int i) const { return *ctl().runner(i); }
    levels::gymnastics::RagDollMaker& ragdoll(int i) const {
        return *ctl().scout(i)->GetComponent<levels::gymnastics::RagDollMaker>();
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
};
