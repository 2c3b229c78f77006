#pragma once

namespace platform {

class AssetLibrary;

// Teaches an asset library the renderer's assets: texture recipes, pictures (also as the
// interface's UiPicture) and materials.
void InstallRenderAssets(AssetLibrary& assets);

}  // namespace platform
