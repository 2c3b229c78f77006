#include "platform/anim/AnimJson.h"

#include <fstream>
#include <sstream>

#include "platform/scenefile/AssetLibrary.h"

namespace platform {

bool ReadAnimJson(AssetLibrary& assets, const std::string& relative, nlohmann::json& out, std::string& error) {
    auto file = assets.Locate(relative);
    if (file.empty()) { error = "no animation file " + relative; return false; }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) { error = relative + ": cannot be read"; return false; }
    try {
        out = nlohmann::json::parse(text.str(), nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        // Out-of-range numbers as well as syntax errors: an error, never an abort.
        error = relative + ": not valid JSON: " + e.what();
        return false;
    }
    return true;
}

std::string FormatSeconds(float t) {
    std::ostringstream s;
    s << t << " s";
    return s.str();
}

}  // namespace platform
