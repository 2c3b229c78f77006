#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

class AssetLibrary;

// Reads an animation file (JSON with comments) found below the asset folders.
bool ReadAnimJson(AssetLibrary& assets, const std::string& relative, nlohmann::json& out, std::string& error);
// "0.25 s"
std::string FormatSeconds(float t);

}  // namespace platform
