#pragma once
#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Text;
class Sky;
}  // namespace platform

namespace adverts {
class AdvertManager;
}

namespace flow {

class GlobalStateManager;
class LevelLoader;
class MapMovement;

// Runs the level cycle on the map's "GameScripts" object: play, the interstitial gate, the
// level load, and after a win the close, the banner and the award on the map.
class GameManager : public platform::Component {
public:
    // Scene data and state, in this order.
    platform::Sky* _skybox = nullptr;
    GlobalStateManager* state = nullptr;
    LevelLoader* level = nullptr;
    MapMovement* mapMove = nullptr;
    bool GameOver = true;
    bool GamePaused = false;

private:
    bool ShowDebugPanel = false;
    bool VibrateSupported = false;

public:
    platform::Text* txtDebugLevel = nullptr;
    platform::SceneObject* panelDebug = nullptr;

private:
    int lastLevel = 1;

public:
    adverts::AdvertManager* adverts = nullptr;

private:
    int gemsCount = 0;
    int levelAttempts = 0;
    static inline int levelsSinceInterstitial = 0;
    int levelToBePlayedAfterAdvert = 0;
    bool levelPlaying_ = false;  // from the level's load until its completion

public:
    void Start() override;
    void PlayClicked();
    platform::Routine StartLevel();
    bool ShowInterstitial();
    void OnInterstitialDone();
    platform::Routine StartLevelAfterAdvert();
    void LevelCompleted();
    platform::Routine LevelCompleteAsync();
    // The finale's button: the trail starts again at badge 0 and the next play is level 1.
    void PlayAgainClicked();

    int currentLevel() const { return lastLevel; }
    bool levelPlaying() const { return levelPlaying_; }
    // Development runs only: the trail starts at this level's badge, as if the ones before were won.
    void JumpToLevel(int level);
    static int interstitialCounter() { return levelsSinceInterstitial; }
    // The gate's count is one for the process; tests start each case from 0.
    static void ResetInterstitialCounter() { levelsSinceInterstitial = 0; }

    static void Describe(platform::TypeBuilder<GameManager>& t);
};

}  // namespace flow
