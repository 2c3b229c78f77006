#pragma once
#include <filesystem>
#include <string>

#include "flow/EndPanelBounceIn.h"
#include "levels/LevelRig.h"
#include "levels/archery/Scene5Controller.h"
#include "levels/archery/SwipeShooting.h"
#include "platform/ui/Text.h"

// An archery scene loaded by itself (the shipped "Scene5" unless told otherwise; an empty
// scene for "") at 1280x720, so a pull must pass 90 px.
class ArcheryRig : public LevelRig {
public:
    static std::filesystem::path DataDir() { return std::filesystem::path(BT_TEST_DATA) / "archery"; }

    explicit ArcheryRig(const std::string& scene = "Scene5", uint64_t seed = 1, int height = 720)
        : LevelRig(LevelRigSetup(scene).Dir(DataDir()).Size(1280, height).Seed(seed)) {}

    levels::archery::Scene5Controller& ctl() const { return Get<levels::archery::Scene5Controller>("SceneScripts"); }
    levels::archery::SwipeShooting& input() const { return *ctl().swipe; }
    platform::SceneObject& aim() const { return *ctl().playerTarget; }
    flow::EndPanelBounceIn& panel() const { return *ctl().endPanel; }
    const std::string& message() const { return panel().tmpMessage->text; }

    // Down, a pull of `pixels` straight down over `frames` frames, and the finger stays.
    void Pull(float pixels = 150, int frames = 10, platform::Vec2 from = {640, 500}) {
        Down(from);
        Glide(from + platform::Vec2{0, -pixels}, frames);
    }
};
