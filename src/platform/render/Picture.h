#pragma once
#include <memory>
#include <string>

#include "platform/ui/CpuTexture.h"
#include "platform/ui/UiPicture.h"

namespace platform {

class AssetLibrary;

// A picture for sprites and the interface: our own vector drawing (pictures/NAME.json) or a
// texture recipe (recipes/NAME.json), rasterised once when it loads.
class Picture : public UiPicture {
public:
    const CpuTexture* texture() const override { return &pixels_; }
    const CpuTexture& pixels() const { return pixels_; }
    CpuTexture& pixels() { return pixels_; }
    // Width over height, for sprites that keep the picture's shape.
    float aspect() const { return pixels_.height ? static_cast<float>(pixels_.width) / static_cast<float>(pixels_.height) : 1.f; }

    static std::unique_ptr<Picture> Load(const std::string& name, AssetLibrary& lib, std::string& error);

private:
    CpuTexture pixels_;
};

}  // namespace platform
