#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scenefile/Asset.h"
#include "platform/ui/CpuTexture.h"

namespace platform {

// A texture made from a few numbers: assets/recipes/NAME.json, e.g.
// {"kind": "wood", "size": 128, "colors": ["#8a5a32", "#c58b52"], "scale": 5, "seed": 2}.
// Every kind tiles, so surfaces repeat it without seams.
class TextureRecipe : public Asset {
public:
    enum class Kind { Noise, Wood, Stripes, Rings, Water, Checker, Gradient, Speckle, Dot, Clouds };

    Kind kind = Kind::Noise;
    int size = 128;                 // pixels on each side
    std::vector<Color> colors;      // the palette the kind blends between
    float scale = 4;                // features across the texture
    int seed = 1;
    int octaves = 4;
    float contrast = 1;
    float angle = 0;                // stripes: degrees

    // Reads the fields of a recipe; answers false with a message naming `where` and the field.
    bool Read(const nlohmann::json& j, const std::string& where, std::string& error);
    // Fills `texture` (rows bottom to top).
    void Generate();
    const CpuTexture& texture() const { return texture_; }
    static const char* KindNames();

private:
    CpuTexture texture_;
};

}  // namespace platform
