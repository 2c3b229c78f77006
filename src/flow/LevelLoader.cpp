/*
 * Swaps level scenes behind a covering transition, in timed coroutine steps. Loading and reloading
 * run one routine, which covers the screen, fades the level panel in, opens the scene additively
 * and uncovers again; completing a level puts the same cover around an unload. The routines share
 * lastLevel, which picks the scene that a later reload or completion unloads.
 */
#include "flow/LevelLoader.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace flow {

using namespace platform;

void LevelLoader::Describe(TypeBuilder<LevelLoader>& t) {
    t.Field("goTransition", &LevelLoader::goTransition).Required();
    t.Field("anim", &LevelLoader::anim).Required();
    t.Field("goPanelLevel", &LevelLoader::goPanelLevel).Required();
    t.Field("tmpLevel", &LevelLoader::tmpLevel).Required();
    t.Field("goMenuOverLay", &LevelLoader::goMenuOverLay).Required();
    t.Field("goPlay", &LevelLoader::goPlay);
    t.Field("lastLevel", &LevelLoader::lastLevel);
    t.Field("gameLight", &LevelLoader::gameLight);
}

void LevelLoader::LoadLevel(int level) { StartRoutine(LoadLevel(level, false)); }
// The flag makes the routine unload the scene of lastLevel first; a plain LoadLevel leaves that
// scene loaded.
void LevelLoader::ReLoadLevel(int level) { StartRoutine(LoadLevel(level, true)); }

// Despite its name, speed works as a duration: callers pass 0.7 and then wait 0.7 seconds for the
// fade to finish. A value of 0 sets the starting opacity.
void LevelLoader::FadeAllCanvasObjects(SceneObject* go, float fade, float speed) {
    TweenEngine& tw = engine().tweens();
    for (Image* img : go->GetComponentsInChildren<Image>()) tw.FadeTo(*img, fade, speed);
    auto texts = go->GetComponentsInChildren<Text>();
    for (Text* t : texts)
        if (!t->rich) tw.FadeTo(*t, fade, speed);
    for (Text* t : texts)
        if (t->rich) tw.FadeTo(*t, fade, speed);
}

// Nothing here switches the overlay off again, so only a call that finds it inactive takes the
// second branch; later ones replay "Expand".
void LevelLoader::PlayHideAnim() {
    if (goTransition->activeSelf()) anim->Play("Expand");
    else goTransition->SetActive(true);  // the animator starts in its first state
}

void LevelLoader::PlayShowAnim() { anim->Play("Close"); }

Routine LevelLoader::LoadLevel(int level, bool reload) {
    const std::string name = SceneName(level);
    tmpLevel->text = std::to_string(level);
    FadeAllCanvasObjects(goPanelLevel, 0, 0);
    PlayHideAnim();
    co_await Wait(0.3f);

    goPanelLevel->SetActive(true);
    FadeAllCanvasObjects(goPanelLevel, 1, 0.7f);
    co_await Wait(0.7f);

    // By now 0.3 + 0.7 seconds have passed and the panel is fully faded in, so the changes below
    // happen out of sight.
    goMenuOverLay->SetActive(false);
    if (reload && lastLevel >= 1) engine().UnloadScene(SceneName(lastLevel));
    lastLevel = level;
    auto load = engine().LoadSceneAdditive(name);
    // The wait also ends when the load fails, so the result must be checked before the scene is
    // used.
    co_await WaitFor(load);

    if (load->failed()) {
        // Never leave the player behind a covered screen: uncover and hand back to the map.
        engine().log().Error("level " + std::to_string(level) + " could not be opened; back to the map");
        engine().trace().Write("level-not-opened", {{"level", level}, {"reason", load->error()}});
        // With -1 a later reload or completion skips its unload, since this level's scene never
        // opened.
        lastLevel = -1;
        PlayShowAnim();
        FadeAllCanvasObjects(goPanelLevel, 0, 1);
        co_await Wait(1.f);
        goPanelLevel->SetActive(false);
        if (onLoadFailed) onLoadFailed(level);
        co_return;
    }
    engine().SetActiveScene(load->scene());
    PlayShowAnim();
    FadeAllCanvasObjects(goPanelLevel, 0, 1);
    co_await Wait(1.f);

    goPanelLevel->SetActive(false);
}

Routine LevelLoader::CompleteLevel() {
    FadeAllCanvasObjects(goPanelLevel, 0, 0);
    PlayHideAnim();
    co_await Wait(0.3f);

    FadeAllCanvasObjects(goPanelLevel, 1, 0.7f);
    co_await Wait(0.7f);

    if (lastLevel >= 1) engine().UnloadScene(SceneName(lastLevel));
    PlayShowAnim();
    FadeAllCanvasObjects(goPanelLevel, 0, 1);
    co_await Wait(1.f);

    goPanelLevel->SetActive(false);
}

}  // namespace flow
