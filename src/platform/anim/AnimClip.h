#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/AnimCurve.h"
#include "platform/scenefile/Asset.h"

namespace platform {

class AssetLibrary;

// A named set of curves that play together for `length` seconds.
//   {"length": 0.6, "curves": [{"path": "Hips/LegL", "property": "rotation", "smooth": true,
//                               "keys": [[0, [30, 0, 0]], [0.3, [-30, 0, 0]], [0.6, [30, 0, 0]]]}]}
// A key is [time, value] or {"time": t, "value": v}; a value is a number for "alpha", two
// numbers for "anchoredPosition" and three for the rest (rotations in Euler degrees).
class AnimClip : public Asset {
public:
    std::string name;
    float length = 0;                  // the last key's time unless given
    std::vector<AnimCurve> curves;

    // `where` prefixes every message ("anim/Scout.json: clip \"Run\"").
    static bool Parse(const nlohmann::json& j, const std::string& where, AnimClip& out, std::string& error);
    // Clips shared between controllers live in anim/clips/NAME.json.
    static void InstallLoader(AssetLibrary& assets);
};

}  // namespace platform
