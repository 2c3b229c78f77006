/*
 * Reads a sound name from scene data and accepts it only if its recipe can be located: "tap" needs
 * sounds/tap.json. The recipe's contents are not read here.
 */
#include "platform/audio/SoundName.h"

#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/FieldReader.h"

namespace platform {

bool FieldTraits<SoundName>::Read(const nlohmann::json& j, SoundName& out, FieldReader& r, std::string& err) {
    if (!j.is_string()) {
        err = "expected a sound name (text)";
        return false;
    }
    out.name = j.get<std::string>();
    const std::string rel = "sounds/" + out.name + ".json";
    if (r.assets().Locate(rel).empty()) {
        err = "no sound \"" + out.name + "\" (" + rel + ")";
        return false;
    }
    return true;
}

}  // namespace platform
