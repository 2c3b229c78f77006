#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AssetLibrary;
class ComponentRegistry;
class Engine;
class SceneObject;
class Template;
class TweenEngine;

// The parts of an engine that live in the layers above core: the scene-file reader with its
// component registry and asset library, and the tweens. The engine owns and drives them only
// through this, so that core includes none of them. An engine made without a maker has none
// (core by itself: objects, components, routines and the frame loop).
class EngineParts {
public:
    using Maker = std::unique_ptr<EngineParts> (*)(Engine& engine);

    virtual ~EngineParts() = default;

    virtual ComponentRegistry& registry() = 0;
    virtual AssetLibrary& assets() = 0;
    virtual TweenEngine& tweens() = 0;
    // The root objects of a scene file; false with a message.
    virtual bool BuildScene(const std::filesystem::path& file, std::vector<std::unique_ptr<SceneObject>>& roots,
                            std::string& error) = 0;
    // A new object tree from a template; null with the whole message for the log.
    virtual std::unique_ptr<SceneObject> BuildTemplate(const Template& tmpl, std::string& error) = 0;
    // Once a frame, after the routines.
    virtual void AdvanceTweens(double now) = 0;
    virtual void KillTweens() = 0;

    // What every engine made from now on gets its parts from.
    static void SetMaker(Maker maker);
    static Maker maker();
};

}  // namespace platform
