/*
 * Ties an engine to its scene loading and tweening. A static initialiser registers Make, and the
 * parts it creates share one component registry and one asset library, which each scene or
 * template build passes to a short-lived loader.
 */
#include "platform/parts/StandardParts.h"

#include "platform/core/Engine.h"
#include "platform/scenefile/SceneFileLoader.h"
#include "platform/scenefile/Template.h"

namespace platform {

namespace {
// Every program that links the engine gets these parts for its engines: the build links this
// library whole (cmake: WHOLE_ARCHIVE), so that the maker is set before main.
const bool kMakerSet = (EngineParts::SetMaker(&StandardParts::Make), true);
}  // namespace

StandardParts::StandardParts(Engine& engine) : assets_(engine.config().assetsDir), tweens_(&engine.log()) {
    // The first live instance supplies the default registry; a later one leaves it in place.
    if (!ComponentRegistry::Default()) ComponentRegistry::Default() = &registry_;
    for (auto& d : engine.config().extraSceneDirs) assets_.AddSearchDir(d);
    SceneFileLoader::InstallTemplateLoader(assets_, registry_, SceneFileLimits{});
    const Time& time = engine.time();
    // The clock holds a reference to the engine's time, so the engine must outlive its use.
    tweens_.SetClock([&time] { return time.Now(); });
}

StandardParts::~StandardParts() {
    // Clears the default only if it is this registry, so another instance's stays.
    if (ComponentRegistry::Default() == &registry_) ComponentRegistry::Default() = nullptr;
}

std::unique_ptr<EngineParts> StandardParts::Make(Engine& engine) {
    (void)kMakerSet;
    return std::make_unique<StandardParts>(engine);
}

bool StandardParts::BuildScene(const std::filesystem::path& file, std::vector<std::unique_ptr<SceneObject>>& roots,
                               std::string& error) {
    SceneFileLoader loader(registry_, assets_);
    nlohmann::json doc;
    // A failed read stops before any building.
    return loader.ReadJson(file, doc, error) && loader.BuildScene(doc, file.string(), roots, error);
}

std::unique_ptr<SceneObject> StandardParts::BuildTemplate(const Template& tmpl, std::string& error) {
    SceneFileLoader loader(registry_, assets_);
    std::string err;
    auto tree = loader.BuildTemplate(tmpl, err);
    // error is written only on failure, with the template's name put before the cause.
    if (!tree) error = "cannot make an object from template \"" + tmpl.ref() + "\": " + err;
    return tree;
}

}  // namespace platform
