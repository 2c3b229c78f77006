#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/render/LazyArt.h"
#include "platform/ui/CpuTexture.h"
#include "platform/ui/UiPicture.h"

namespace platform {

class AssetLibrary;
class TextureRecipe;
class VectorDrawing;

// A picture for sprites and the interface: our own vector drawing (pictures/NAME.json) or a
// texture recipe (recipes/NAME.json). Loading reads and checks the file; the pixels are made
// the first time something asks for them, so a run that never draws it never pays for it.
class Picture : public UiPicture, public LazyArt {
public:
    Picture();
    ~Picture() override;

    const CpuTexture* texture() const override { return &pixels(); }
    const CpuTexture& pixels() const;
    CpuTexture& pixels();
    // Width over height, for sprites that keep the picture's shape; known without the pixels.
    float aspect() const { return height_ ? static_cast<float>(width_) / static_cast<float>(height_) : 1.f; }
    // True once the pixels exist.
    bool prepared() const override { return prepared_.load(std::memory_order_acquire); }
    // Makes the pixels now (safe from any thread, once).
    void Prepare() const override;
    size_t cost() const override { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

    static std::unique_ptr<Picture> Load(const std::string& name, AssetLibrary& lib, std::string& error);

private:
    std::string name_;
    int width_ = 0, height_ = 0;
    uint64_t cacheKey_ = 0;  // of a drawing, while the art cache is on; 0 when not kept
    mutable std::unique_ptr<VectorDrawing> drawing_;  // dropped once the pixels are made
    std::unique_ptr<TextureRecipe> recipe_;
    mutable CpuTexture pixels_;
    mutable std::mutex preparing_;
    mutable std::atomic<bool> prepared_{false};
};

}  // namespace platform
