#pragma once
#include <string>

namespace platform {

class DemoAdNetwork;
class Scene;
class SceneObject;
class Text;
class Canvas;

// Draws the demo network's house adverts as interface objects in a scene of their own
// ("Adverts"), over everything else: the banner strip, and the full-screen advert with its
// close button "AdCloseButton" (the interstitial's house advert, or the reward video's
// countdown). Built the first time something is to be seen; kept in line with the network
// once a frame.
class DemoAdScreen {
public:
    static constexpr const char* kSceneName = "Adverts";
    static constexpr int kSortOrder = 1000;  // above every canvas of the game

    explicit DemoAdScreen(DemoAdNetwork& network);
    ~DemoAdScreen();
    DemoAdScreen(const DemoAdScreen&) = delete;
    DemoAdScreen& operator=(const DemoAdScreen&) = delete;

    void Sync();
    void SceneUnloading(Scene* scene);
    SceneObject* root() const { return root_; }

private:
    void Build();
    SceneObject* Element(const std::string& name, SceneObject* parent);

    DemoAdNetwork& network_;
    Scene* scene_ = nullptr;
    SceneObject* root_ = nullptr;
    Canvas* canvas_ = nullptr;
    SceneObject* banner_ = nullptr;
    SceneObject* fullScreen_ = nullptr;
    SceneObject* card_ = nullptr;
    Text* title_ = nullptr;
    Text* body_ = nullptr;
    Text* countdown_ = nullptr;
    SceneObject* close_ = nullptr;
};

}  // namespace platform
