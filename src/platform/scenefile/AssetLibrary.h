#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/scenefile/Asset.h"

namespace platform {

// Loads assets by reference ("templates/Arrow", "textures/wood") through a loader registered
// for each asset type, and keeps them for the rest of the run.
class AssetLibrary {
public:
    // Answers the new asset, or null with *error set.
    using Loader = std::function<std::unique_ptr<Asset>(const std::string& ref, AssetLibrary&, std::string* error)>;

    explicit AssetLibrary(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }
    void AddSearchDir(std::filesystem::path dir) { extraDirs_.push_back(std::move(dir)); }
    // The first existing file for a path below the asset folders; empty when none.
    std::filesystem::path Locate(const std::string& relative) const;

    template <class T>
    void SetLoader(Loader loader) { loaders_[std::type_index(typeid(T))] = std::move(loader); }

    // Asks for a Base loads a Derived: the interface's pictures are the renderer's pictures.
    template <class Base, class Derived>
    void SetAlias() {
        static_assert(std::is_base_of_v<Base, Derived>);
        aliases_[std::type_index(typeid(Base))] = [](AssetLibrary& lib, const std::string& ref, std::string* error) -> Asset* {
            return static_cast<Base*>(lib.Get<Derived>(ref, error));
        };
    }

    template <class T>
    T* Get(const std::string& ref, std::string* error) {
        if (auto it = aliases_.find(std::type_index(typeid(T))); it != aliases_.end())
            return static_cast<T*>(it->second(*this, ref, error));
        Asset* a = GetAny(std::type_index(typeid(T)), ref, error);
        return static_cast<T*>(a);
    }
    // Adds an asset made in code (tests, procedural defaults).
    template <class T>
    T* Put(const std::string& ref, std::unique_ptr<T> asset) {
        T* raw = asset.get();
        raw->ref_ = ref;
        cache_[{std::type_index(typeid(T)), ref}] = std::move(asset);
        return raw;
    }

private:
    Asset* GetAny(std::type_index type, const std::string& ref, std::string* error);
    std::filesystem::path root_;
    std::vector<std::filesystem::path> extraDirs_;
    std::map<std::type_index, Loader> loaders_;
    std::map<std::type_index, std::function<Asset*(AssetLibrary&, const std::string&, std::string*)>> aliases_;
    std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>> cache_;
    std::vector<std::pair<std::type_index, std::string>> loading_;  // being loaded, to refuse cycles
};

}  // namespace platform
