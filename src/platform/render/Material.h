#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/math/Color.h"
#include "platform/scenefile/Asset.h"

namespace platform {

class AssetLibrary;
class TextureRecipe;

// How a surface is shaded: assets/materials/NAME.json, e.g.
// {"shader": "standard", "color": "#ffffff", "texture": "wood", "lit": true,
//  "transparent": false, "floats": {"_GrayscaleAmount": 1}}.
// Renderers that need their own values (a badge greyed alone) copy it.
class Material : public Asset {
public:
    enum class Shader { Standard, Badge, Unlit };

    Shader shader = Shader::Standard;
    Color color{1, 1, 1, 1};
    const TextureRecipe* texture = nullptr;
    bool lit = true;
    bool transparent = false;

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    // 0 for a name never set.
    float GetFloat(const std::string& name) const;
    bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    const std::map<std::string, float>& floats() const { return floats_; }

    // "badge", "standard" and "unlit" exist without a file.
    static std::unique_ptr<Material> Load(const std::string& name, AssetLibrary& lib, std::string& error);
    static std::unique_ptr<Material> BuiltIn(Shader shader);

private:
    std::map<std::string, float> floats_;
    std::shared_ptr<const TextureRecipe> ownTexture_;
};

}  // namespace platform
