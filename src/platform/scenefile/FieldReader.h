#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

class SceneObject;
class AssetLibrary;
class ComponentRegistry;

// What a field's reader may use while a scene file is read: assets at once, and a queue of
// reference fix-ups that run after the whole file is built (references are paths inside the
// file: "Canvas/PlayPanel/PlayButton").
class FieldReader {
public:
    using Fixup = std::function<bool(std::string& error)>;
    FieldReader(AssetLibrary& assets, ComponentRegistry& registry) : assets_(assets), registry_(registry) {}
    AssetLibrary& assets() { return assets_; }
    ComponentRegistry& registry() { return registry_; }

    // Objects by path in the current scope (the file, or a template inside it). A fix-up
    // runs with the scope it was queued in.
    using Scope = std::function<SceneObject*(const std::string& path)>;
    Scope findByPath;
    void Defer(Fixup f) { fixups_.push_back({std::move(f), context_, findByPath}); }

    // The place a fix-up reports its error against ("object ..., component ..., field ...").
    std::string context_;
    struct Pending {
        Fixup fix;
        std::string context;
        Scope scope;
    };
    std::vector<Pending> fixups_;

private:
    AssetLibrary& assets_;
    ComponentRegistry& registry_;
};

}  // namespace platform
