/*
 * Loads a picture in two stages. Load reads and checks the JSON and records the size and the
 * source; Prepare turns that source into pixels when pixels() is first called, or earlier if asked
 * directly. For drawings the art cache is tried before rasterising, and fresh results are handed
 * to it.
 */
#include "platform/render/Picture.h"

#include "platform/render/ArtCache.h"
#include "platform/render/AssetJson.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/VectorDrawing.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/services/ScopedTimer.h"

namespace platform {

Picture::Picture() = default;
Picture::~Picture() { Forget(); }

const CpuTexture& Picture::pixels() const {
    if (!prepared()) Prepare();
    return pixels_;
}

CpuTexture& Picture::pixels() {
    if (!prepared()) Prepare();
    return pixels_;
}

void Picture::Prepare() const {
    std::lock_guard<std::mutex> lock(preparing_);
    // Checked again under the lock: a thread that waited here finds the pixels made and the
    // drawing already dropped.
    if (prepared()) return;
    bool read = false;
    if (drawing_ && cacheKey_) {
        ScopedTimer timer("art read", name_);
        read = ArtCache::Read(cacheKey_, width_, height_, pixels_);
    }
    if (!read) {
        ScopedTimer timer("picture", name_);
        if (drawing_) {
            drawing_->Rasterise(pixels_);
            if (cacheKey_) ArtCache::Keep(cacheKey_, pixels_);
        } else if (recipe_) {
            pixels_ = recipe_->texture();
        }
    }
    drawing_.reset();
    // Stored last, with release order: a thread that sees true through the acquire load in
    // prepared() also sees the finished `pixels_`.
    prepared_.store(true, std::memory_order_release);
}

std::unique_ptr<Picture> Picture::Load(const std::string& name, AssetLibrary& lib, std::string& error) {
    auto pic = std::make_unique<Picture>();
    pic->name_ = name;
    std::string drawingFile = "pictures/" + name + ".json", recipeFile = "recipes/" + name + ".json";
    nlohmann::json j;
    // A drawing wins over a recipe of the same name. If its file exists but is faulty, loading
    // fails with that error and the recipe is not tried.
    if (!lib.Locate(drawingFile).empty()) {
        std::string bytes;
        if (!AssetJson::Load(lib, drawingFile, j, error, ArtCache::on() ? &bytes : nullptr)) return nullptr;
        auto d = std::make_unique<VectorDrawing>();
        if (!d->Read(j, lib.Locate(drawingFile).string(), error)) return nullptr;
        pic->width_ = d->pixelWidth();
        pic->height_ = d->pixelHeight();
        pic->drawing_ = std::move(d);
        // Kept by the bytes it is drawn from: any edit to the file gives another key.
        if (ArtCache::on())
            pic->cacheKey_ = ArtCache::Hash(bytes.data(), bytes.size(), 0x7069637475726500ull ^ VectorDrawing::kPixelsVersion);
        pic->Offer();
        return pic;
    }
    if (!lib.Locate(recipeFile).empty()) {
        if (!AssetJson::Load(lib, recipeFile, j, error)) return nullptr;
        auto r = std::make_unique<TextureRecipe>();
        if (!r->Read(j, lib.Locate(recipeFile).string(), error)) return nullptr;
        pic->width_ = pic->height_ = r->size;
        pic->recipe_ = std::move(r);
        pic->Offer();
        return pic;
    }
    error = "no picture \"" + name + "\" (neither " + drawingFile + " nor " + recipeFile + ")";
    return nullptr;
}

}  // namespace platform
