/*
 * Connects two map buttons to the stored sound and music choices. A toggle changes the shared
 * GlobalStateManager, saves it, and then calls Apply, which copies both flags to the button
 * pictures and the audio system. Awake calls the same Apply, so start-up and clicks take one path.
 */
#include "flow/AudioToggles.h"

#include "flow/GlobalStateManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiPicture.h"

namespace flow {

using namespace platform;

void AudioToggles::Describe(TypeBuilder<AudioToggles>& t) {
    t.Field("imgSound", &AudioToggles::imgSound).Required();
    t.Field("imgMusic", &AudioToggles::imgMusic).Required();
    t.Field("soundOnPicture", &AudioToggles::soundOnPicture).Required();
    t.Field("soundOffPicture", &AudioToggles::soundOffPicture).Required();
    t.Field("musicOnPicture", &AudioToggles::musicOnPicture).Required();
    t.Field("musicOffPicture", &AudioToggles::musicOffPicture).Required();
    t.Operation("ToggleSound", &AudioToggles::ToggleSound);
    t.Operation("ToggleMusic", &AudioToggles::ToggleMusic);
}

// Awake, before any component's Start: the map's first music and sounds already follow the
// stored choice.
void AudioToggles::Awake() { Apply(); }

void AudioToggles::Update() {
    // The map's scene can stay loaded behind a level, so being active is tested by comparing
    // scenes; SetActive is called just when the state differs.
    const bool onMap = engine().activeScene() == object().scene();
    for (Image* img : {imgSound, imgMusic})
        if (img->object().activeSelf() != onMap) img->object().SetActive(onMap);
}

void AudioToggles::ToggleSound() {
    GlobalStateManager& state = GlobalStateManager::Instance();
    // SetSound saves by itself, whereas ToggleMusic writes the field directly and must call
    // SaveSettings.
    state.SetSound(!state.playSound);
    Apply();
}

void AudioToggles::ToggleMusic() {
    GlobalStateManager& state = GlobalStateManager::Instance();
    state.playMusic = !state.playMusic;
    state.SaveSettings();
    Apply();
}

void AudioToggles::Apply() {
    const GlobalStateManager& state = GlobalStateManager::Instance();
    imgSound->SetPicture(state.playSound ? soundOnPicture : soundOffPicture);
    imgMusic->SetPicture(state.playMusic ? musicOnPicture : musicOffPicture);
    // Without an audio system the pictures still follow the stored flags.
    if (auto* audio = engine().system<AudioSystem>()) {
        audio->SetSoundOn(state.playSound);
        audio->SetMusicOn(state.playMusic);
    }
}

}  // namespace flow
