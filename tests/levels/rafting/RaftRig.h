#pragma once
#include <filesystem>
#include <string>

#include "flow/EndPanelBounceIn.h"
#include "levels/LevelRig.h"
#include "levels/rafting/MoveTrack.h"
#include "levels/rafting/Scene3Controller.h"
#include "platform/ui/Text.h"

// The rafting test stream (tests/data/rafting/RaftStream.json) loaded by itself, at 1280x720
// (so the steering threshold is 213 px).
class RaftRig : public LevelRig {
public:
    static std::filesystem::path DataDir() { return std::filesystem::path(BT_TEST_DATA) / "rafting"; }

    explicit RaftRig(const std::string& scene = "RaftStream", const std::filesystem::path& sceneDir = DataDir(),
                     int width = 1280, int height = 720)
        : LevelRig(LevelRigSetup(scene).Dir(sceneDir).Size(width, height)) {}

    platform::SceneObject& raft() const { return *Obj("Raft"); }
    levels::rafting::MoveTrack& track() const { return Get<levels::rafting::MoveTrack>("RaftRide"); }
    flow::EndPanelBounceIn& panel() const { return Get<flow::EndPanelBounceIn>("Result"); }
    const std::string& message() const { return panel().tmpMessage->text; }
    // The raft's heading about Y, in degrees from its heading at the start (-180..180).
    float yaw() const {
        float d = raft().eulerAngles().y - track().startPlayerRot.y;
        while (d > 180) d -= 360;
        while (d < -180) d += 360;
        return d;
    }
};
