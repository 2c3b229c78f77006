#pragma once
#include <string>

namespace platform {

// Something scene data refers to by name: a template, a texture recipe, a mesh, an
// animation controller. Assets are loaded once and shared.
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& ref() const { return ref_; }

private:
    friend class AssetLibrary;
    std::string ref_;
};

}  // namespace platform
