#pragma once
#include <memory>

#include "platform/core/EngineParts.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"

namespace platform {

// An engine's scene files and tweens: a registry (the process's default while it lives),
// an asset library over the config's folders with templates, and a tween engine on game time.
class StandardParts : public EngineParts {
public:
    explicit StandardParts(Engine& engine);
    ~StandardParts() override;
    static std::unique_ptr<EngineParts> Make(Engine& engine);

    ComponentRegistry& registry() override { return registry_; }
    AssetLibrary& assets() override { return assets_; }
    TweenEngine& tweens() override { return tweens_; }
    bool BuildScene(const std::filesystem::path& file, std::vector<std::unique_ptr<SceneObject>>& roots,
                    std::string& error) override;
    std::unique_ptr<SceneObject> BuildTemplate(const Template& tmpl, std::string& error) override;
    void AdvanceTweens(double now) override { tweens_.Advance(now); }
    void KillTweens() override { tweens_.KillAll(); }

private:
    ComponentRegistry registry_;
    AssetLibrary assets_;
    TweenEngine tweens_;
};

}  // namespace platform
