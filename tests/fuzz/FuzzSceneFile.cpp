// Scene files: any bytes give a scene or a clear error, never a crash or an exception.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "platform/core/SceneObject.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/SceneFileLoader.h"

namespace {

// Holds the registry and asset library that scene loading needs, with the components registered
// and the template loader installed.
struct World {
    platform::ComponentRegistry registry;
    platform::AssetLibrary assets{BADGETRAIL_ASSETS};
    World() {
        app::RegisterAllComponents(registry);
        platform::SceneFileLoader::InstallTemplateLoader(assets, registry, {});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and reused for the later ones, so registration is not repeated each
    // time.
    static World world;
    platform::SceneFileLoader loader(world.registry, world.assets);
    nlohmann::json doc;
    std::string error;
    std::vector<std::unique_ptr<platform::SceneObject>> roots;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A scene is built only from text that parsed. Its objects belong to roots and are destroyed
    // on return, before the next input.
    if (loader.ParseJson(text, "fuzz.json", doc, error)) loader.BuildScene(doc, "fuzz.json", roots, error);
    return 0;
}
