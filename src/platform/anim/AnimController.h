#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/AnimClip.h"
#include "platform/scenefile/Asset.h"

namespace platform {

class AssetLibrary;

// A state machine for an Animator, from anim/NAME.json:
//   {"parameters": {"isRunning": false},
//    "states": [{"name": "Idle", "clip": "Idle", "loop": true}, {"name": "Run", "clip": {...}}],
//    "defaultState": "Idle",                     // the first state when left out
//    "clips": {"Idle": {...}},                   // clips named by states; else anim/clips/NAME.json
//    "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"param": "isRunning", "value": true}],
//                     "exitTime": 0.5, "blend": 0.1}]}
// "from" may be "any". A transition is taken when every condition holds and, with an exit
// time, once that fraction of the state's clip has played; "blend" cross-fades for so many
// seconds. Everything is checked when the file loads.
class AnimController : public Asset {
public:
    struct Condition {
        int parameter = 0;
        bool value = true;
    };
    struct Transition {
        int from = -1;           // -1: from any state
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 0;      // fraction of the clip's length
        float blend = 0;         // seconds
    };
    struct State {
        std::string name;
        const AnimClip* clip = nullptr;
        bool loop = false;
        float speed = 1;
    };
    struct Parameter {
        std::string name;
        bool defaultValue = false;
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;

    int FindState(const std::string& name) const;
    int FindParameter(const std::string& name) const;

    // `label` names the file in messages; shared clips load through `assets`.
    static bool Parse(const nlohmann::json& j, const std::string& label, AssetLibrary& assets,
                      AnimController& out, std::string& error);
    // Controllers load from anim/NAME.json (and their shared clips from anim/clips/).
    static void InstallLoader(AssetLibrary& assets);

private:
    std::vector<std::unique_ptr<AnimClip>> ownClips_;  // inline clips and the file's "clips"
};

}  // namespace platform
