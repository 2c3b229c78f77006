/*
 * Gives the asset library a loader for each of the renderer's asset types. A loader takes a
 * reference and returns the asset, or null with the error filled in; pictures and materials pass
 * this on to their own Load, while recipes are read here.
 */
#include "platform/render/RenderAssets.h"

#include "platform/render/AssetJson.h"
#include "platform/render/Material.h"
#include "platform/render/Picture.h"
#include "platform/render/TextureRecipe.h"
#include "platform/scenefile/AssetLibrary.h"

namespace platform {

void InstallRenderAssets(AssetLibrary& assets) {
    assets.SetLoader<TextureRecipe>([](const std::string& ref, AssetLibrary& lib, std::string* error) -> std::unique_ptr<Asset> {
        std::string rel = "recipes/" + ref + ".json";
        // A reference is a bare name: "bark" means recipes/bark.json. Testing for the file first
        // lets the message name both the reference and the path.
        if (lib.Locate(rel).empty()) { *error = "no texture recipe \"" + ref + "\" (" + rel + ")"; return nullptr; }
        nlohmann::json j;
        if (!AssetJson::Load(lib, rel, j, *error)) return nullptr;
        auto r = std::make_unique<TextureRecipe>();
        if (!r->Read(j, lib.Locate(rel).string(), *error)) return nullptr;
        r->Offer();  // made when first drawn
        return r;
    });
    assets.SetLoader<Picture>([](const std::string& ref, AssetLibrary& lib, std::string* error) -> std::unique_ptr<Asset> {
        return Picture::Load(ref, lib, *error);
    });
    // The interface shows the same pictures: one copy, loaded once.
    assets.SetAlias<UiPicture, Picture>();
    assets.SetLoader<Material>([](const std::string& ref, AssetLibrary& lib, std::string* error) -> std::unique_ptr<Asset> {
        return Material::Load(ref, lib, *error);
    });
}

}  // namespace platform
