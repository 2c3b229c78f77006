// Animation controllers, texture recipes and vector drawings from any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/anim/AnimController.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/VectorDrawing.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/SceneFileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::ComponentRegistry none;
    static platform::AssetLibrary assets{BADGETRAIL_ASSETS};
    if (size == 0) return 0;
    // The first byte picks the reader, so one corpus covers all three.
    const uint8_t which = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::SceneFileLoader parser(none, assets);
    nlohmann::json j;
    std::string error;
    if (!parser.ParseJson(text, "fuzz.json", j, error)) return 0;
    if (which == 0) {
        platform::AnimController c;
        platform::AnimController::Parse(j, "fuzz.json", assets, c, error);
    } else if (which == 1) {
        platform::TextureRecipe r;
        // Generating is bounded by the recipe's own size limit; keep fuzzing fast.
        if (r.Read(j, "fuzz.json", error) && r.size <= 64) r.Generate();
    } else {
        platform::VectorDrawing d;
        d.Read(j, "fuzz.json", error);
    }
    return 0;
}
