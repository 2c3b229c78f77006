#include "flow/GameManager.h"

#include "adverts/AdvertManager.h"
#include "flow/GlobalStateManager.h"
#include "flow/LevelLoader.h"
#include "flow/MapMovement.h"
#include "platform/core/Engine.h"
#include "platform/render/Sky.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Text.h"

namespace flow {

using namespace platform;

void GameManager::Describe(TypeBuilder<GameManager>& t) {
    t.Field("_skybox", &GameManager::_skybox);
    t.Field("level", &GameManager::level).Required();
    t.Field("mapMove", &GameManager::mapMove).Required();
    t.Field("GameOver", &GameManager::GameOver);
    t.Field("GamePaused", &GameManager::GamePaused);
    t.Field("txtDebugLevel", &GameManager::txtDebugLevel);
    t.Field("panelDebug", &GameManager::panelDebug);
    t.Field("adverts", &GameManager::adverts).Required();
    t.Operation("PlayClicked", &GameManager::PlayClicked);
    t.Operation("PlayAgainClicked", &GameManager::PlayAgainClicked);
}

void GameManager::Start() {
    // One map runs per game: a new game counts its play presses from 0, whatever ran before it
    // in this process.
    levelsSinceInterstitial = 0;
    state = &GlobalStateManager::Instance();
    engine().screen().sleepTimeout = Screen::kNeverSleep;
    engine().tweens().SetCapacity(500, 50);
    adverts->SetScene(this);
    // A level that cannot be opened brings the player back to the map, never a stuck overlay.
    level->onLoadFailed = [this](int) {
        levelPlaying_ = false;
        mapMove->BringBackPlayPanel();
        mapMove->ShowCannotOpen();
        adverts->ShowBanner();
    };
    try {
        adverts->OnInterstitialDoneEvent().Subscribe([this] { OnInterstitialDone(); });
        adverts->RequestBanner();
        adverts->RequestInterstitial();
        adverts->ShowBanner();
    } catch (...) {
        // Adverts are optional: the game goes on without the calls that were not made.
    }
}

void GameManager::PlayClicked() { StartRoutine(StartLevel()); }

Routine GameManager::StartLevel() {
    mapMove->GetReadyToPlay();
    co_await Wait(0.1f);
    if (!ShowInterstitial()) StartRoutine(StartLevelAfterAdvert());
}

bool GameManager::ShowInterstitial() {
    ++levelsSinceInterstitial;
    if (!adverts->IsInterstitialdAvailable()) return false;
    if (levelsSinceInterstitial < 2) return false;
    adverts->ShowInterstitial();
    levelsSinceInterstitial = 0;
    return true;
}

void GameManager::OnInterstitialDone() {
    engine().log().Line("INTERSTITIAL DONE");
    StartRoutine(StartLevelAfterAdvert());
}

Routine GameManager::StartLevelAfterAdvert() {
    co_await Wait(0.2f);
    levelPlaying_ = true;
    level->LoadLevel(lastLevel);
    co_await Wait(0.3f);
    adverts->HideBannerView();
}

void GameManager::LevelCompleted() {
    // A second completion, or one with no level open, would skip a badge.
    if (!levelPlaying_) {
        engine().log().Warning("LevelCompleted ignored: no level is being played");
        return;
    }
    levelPlaying_ = false;
    level->StartRoutine(level->CompleteLevel());
    mapMove->GetReadyToEarnBadge();
    StartRoutine(LevelCompleteAsync());
}

Routine GameManager::LevelCompleteAsync() {
    adverts->ShowBanner();
    co_await Wait(2.8f);
    mapMove->StartRoutine(mapMove->MoveToBadgeOnCompletion(lastLevel));
    ++lastLevel;
}

void GameManager::JumpToLevel(int n) {
    if (!engine().screen().devRun || n < 1 || static_cast<size_t>(n) > mapMove->BadgePosts.size()) return;
    lastLevel = n;
    mapMove->JumpToBadge(n - 1);
}

void GameManager::PlayAgainClicked() {
    lastLevel = 1;
    mapMove->PlayAgain();
}

}  // namespace flow
