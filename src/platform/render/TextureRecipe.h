#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/LazyArt.h"
#include "platform/scenefile/Asset.h"
#include "platform/ui/CpuTexture.h"

namespace platform {

// A texture made from a few numbers: assets/recipes/NAME.json, e.g.
// {"kind": "wood", "size": 128, "colors": ["#8a5a32", "#c58b52"], "scale": 5, "seed": 2}.
// Every kind tiles, so surfaces repeat it without seams.
class TextureRecipe : public Asset, public LazyArt {
public:
    enum class Kind { Noise, Wood, Stripes, Rings, Water, Checker, Gradient, Speckle, Dot, Clouds };

    TextureRecipe() = default;
    ~TextureRecipe() override { Forget(); }
    TextureRecipe(const TextureRecipe&) = delete;
    TextureRecipe& operator=(const TextureRecipe&) = delete;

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
    // Fills the texture now (rows bottom to top), from the fields as they are.
    void Generate();
    // The texture, filled the first time it is asked for if Generate has not run: a recipe
    // that is loaded but never drawn costs nothing. Safe from any thread.
    const CpuTexture& texture() const;
    bool generated() const { return generated_.load(std::memory_order_acquire); }
    bool prepared() const override { return generated(); }
    void Prepare() const override { texture(); }
    size_t cost() const override { return static_cast<size_t>(size) * static_cast<size_t>(size); }
    static const char* KindNames();
    // Bumped whenever a change to the code gives different pixels for the same fields, so
    // that art kept on disk from before is not used.
    static constexpr uint32_t kPixelsVersion = 1;
    // What the pixels depend on: the fields and kPixelsVersion.
    uint64_t ContentKey() const;

private:
    // From the art cache when it has the piece, else filled (and kept there).
    void Make() const;
    void Fill() const;
    mutable CpuTexture texture_;
    mutable std::mutex filling_;
    mutable std::atomic<bool> generated_{false};
};

}  // namespace platform
