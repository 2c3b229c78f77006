/*
 * Resolves asset paths and turns a type and reference into an asset that the cache owns and
 * callers share. A cached asset is returned at once; otherwise the type's loader runs and may ask
 * this library for further assets. Failures are not cached, so a later request tries again.
 */
#include "platform/scenefile/AssetLibrary.h"

#include <algorithm>

namespace platform {

std::filesystem::path AssetLibrary::Locate(const std::string& relative) const {
    std::error_code ec;
    for (const auto& dir : extraDirs_) {
        auto p = dir / relative;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    auto p = root_ / relative;
    if (std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

Asset* AssetLibrary::GetAny(std::type_index type, const std::string& ref, std::string* error) {
    auto key = std::make_pair(type, ref);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    auto lt = loaders_.find(type);
    if (lt == loaders_.end()) {
        if (error) *error = "no loader for assets of this kind (\"" + ref + "\")";
        return nullptr;
    }
    // A key still on this stack means its loader, directly or through others, asked for what it is
    // building: A loads B, B loads A. Refusing here ends the recursion.
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
        if (error) *error = "asset \"" + ref + "\" refers to itself";
        return nullptr;
    }
    loading_.push_back(key);
    std::string err;
    std::unique_ptr<Asset> a = lt->second(ref, *this, &err);
    loading_.pop_back();
    if (!a) {
        if (error) *error = err.empty() ? "cannot load asset \"" + ref + "\"" : err;
        return nullptr;
    }
    a->ref_ = ref;
    Asset* raw = a.get();
    cache_[key] = std::move(a);
    return raw;
}

}  // namespace platform
