#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "flow/SceneControllerParent.h"
#include "levels/LevelRig.h"
#include "levels/engineering/MoveTrackMulti.h"
#include "levels/engineering/Scene4Controller.h"
#include "levels/engineering/SoapboxCartCrashing.h"
#include "flow/EndPanelBounceIn.h"
#include "platform/ui/Text.h"

// A level controller that only notes what it hears, with the game time of each event.
struct CartEventLog : flow::SceneControllerParent {
    std::vector<std::pair<std::string, std::string>> heard;
    std::vector<double> at;
    bool OnSceneEvent(const std::string& name, const std::string& args) override {
        heard.emplace_back(name, args);
        at.push_back(Now());
        return false;
    }
    size_t Count(const std::string& name) const {
        size_t n = 0;
        for (auto& h : heard) n += h.first == name;
        return n;
    }
};

// One scene loaded by itself at 1280x720: the shipped "Scene4", or the small test course of
// tests/data/engineering/CartCourse.json.
class CartRig : public LevelRig {
public:
    static std::filesystem::path DataDir() { return std::filesystem::path(BT_TEST_DATA) / "engineering"; }

    explicit CartRig(const std::string& scene = "CartCourse", const std::filesystem::path& sceneDir = DataDir())
        : LevelRig(LevelRigSetup(scene).Dir(sceneDir).Types(
              [](platform::ComponentRegistry& r) { r.Register<CartEventLog>("CartEventLog"); })) {}

    // The test course.
    levels::engineering::MoveTrackMulti& track() const { return Get<levels::engineering::MoveTrackMulti>("CartRide"); }
    levels::engineering::SoapboxCartCrashing& crash() const { return Get<levels::engineering::SoapboxCartCrashing>("Cart"); }
    CartEventLog& log() const { return Get<CartEventLog>("SceneScripts"); }
    platform::SceneObject& cart() const { return *track().goPlayerObject; }
    // The cart's heading about Y, in degrees from its heading at the start (-180..180).
    float yaw() const {
        float d = cart().localEulerAngles().y - track().startPlayerRot.y;
        while (d > 180) d -= 360;
        while (d < -180) d += 360;
        return d;
    }
};
