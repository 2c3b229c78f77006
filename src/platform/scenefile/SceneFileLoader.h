#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

class ComponentRegistry;
class AssetLibrary;
class SceneObject;
class Template;

struct SceneFileLimits {
    uintmax_t maxBytes = 4u << 20;  // a scene file larger than this is refused unread
    int maxDepth = 64;              // nesting of JSON values
    int maxObjects = 20000;         // objects built from one file, templates included
};

// Reads scene and template files: JSON with comments. Everything is validated before anything
// reaches the world; an error names the file, the object path, the component and the field.
class SceneFileLoader {
public:
    SceneFileLoader(ComponentRegistry& registry, AssetLibrary& assets, SceneFileLimits limits = {});

    // `text`, when given, keeps the file's bytes as read.
    bool ReadJson(const std::filesystem::path& file, nlohmann::json& out, std::string& error,
                  std::string* text = nullptr) const;
    bool ParseJson(const std::string& text, const std::string& label, nlohmann::json& out, std::string& error) const;

    // A scene document {"objects": [...]} into root objects outside the world.
    bool BuildScene(const nlohmann::json& doc, const std::string& label,
                    std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error);
    std::unique_ptr<SceneObject> BuildTemplate(const Template& t, std::string& error);

    // Lets the asset library load "Name" from templates/Name.json.
    static void InstallTemplateLoader(AssetLibrary& assets, ComponentRegistry& registry, SceneFileLimits limits);

    const SceneFileLimits& limits() const { return limits_; }

private:
    struct Build;
    ComponentRegistry& registry_;
    AssetLibrary& assets_;
    SceneFileLimits limits_;
};

}  // namespace platform
