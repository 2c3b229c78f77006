#include "platform/anim/AnimJson.h"

#include <filesystem>

#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/SceneFileLoader.h"
#include "platform/services/TextFile.h"

namespace platform {

bool ReadAnimJson(AssetLibrary& assets, const std::string& relative, nlohmann::json& out, std::string& error) {
    auto file = assets.Locate(relative);
    if (file.empty()) { error = "no animation file " + relative; return false; }
    // The scene files' reader, for the same size and depth limits, refused duplicate keys and
    // out-of-range numbers, and the line and column of a syntax error.
    static ComponentRegistry noComponents;
    SceneFileLoader reader(noComponents, assets);
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) { error = relative + ": cannot be read"; return false; }
    if (size > reader.limits().maxBytes) {
        error = relative + ": file of " + std::to_string(size) + " bytes is larger than the limit of " +
                std::to_string(reader.limits().maxBytes) + " bytes";
        return false;
    }
    std::string text;
    if (!ReadTextFile(file, text)) { error = relative + ": cannot be read"; return false; }
    return reader.ParseJson(text, relative, out, error);
}

std::string FormatSeconds(float t) { return ShortNumber(t) + " s"; }

}  // namespace platform
