#include "platform/render/Picture.h"

#include "platform/render/AssetJson.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/VectorDrawing.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/services/ScopedTimer.h"

namespace platform {

std::unique_ptr<Picture> Picture::Load(const std::string& name, AssetLibrary& lib, std::string& error) {
    ScopedTimer timer("picture", name);
    auto pic = std::make_unique<Picture>();
    std::string drawingFile = "pictures/" + name + ".json", recipeFile = "recipes/" + name + ".json";
    nlohmann::json j;
    if (!lib.Locate(drawingFile).empty()) {
        if (!AssetJson::Load(lib, drawingFile, j, error)) return nullptr;
        VectorDrawing d;
        if (!d.Read(j, lib.Locate(drawingFile).string(), error)) return nullptr;
        d.Rasterise(pic->pixels_);
        return pic;
    }
    if (!lib.Locate(recipeFile).empty()) {
        if (!AssetJson::Load(lib, recipeFile, j, error)) return nullptr;
        TextureRecipe r;
        if (!r.Read(j, lib.Locate(recipeFile).string(), error)) return nullptr;
        r.Generate();
        pic->pixels_ = r.texture();
        return pic;
    }
    error = "no picture \"" + name + "\" (neither " + drawingFile + " nor " + recipeFile + ")";
    return nullptr;
}

}  // namespace platform
