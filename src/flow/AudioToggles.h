#pragma once
#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class Image;
class UiPicture;
}  // namespace platform

namespace flow {

// The map's sound and music buttons. They show and switch the player's playSound and
// playMusic, stored at once; the stored values are applied when the map starts.
class AudioToggles : public platform::Component {
public:
    // Scene data.
    platform::Image* imgSound = nullptr;
    platform::Image* imgMusic = nullptr;
    const platform::UiPicture* soundOnPicture = nullptr;
    const platform::UiPicture* soundOffPicture = nullptr;
    const platform::UiPicture* musicOnPicture = nullptr;
    const platform::UiPicture* musicOffPicture = nullptr;

    void Awake() override;
    // The buttons belong to the map: hidden while a level is the active scene.
    void Update() override;
    void ToggleSound();
    void ToggleMusic();

    static void Describe(platform::TypeBuilder<AudioToggles>& t);

private:
    void Apply();
};

}  // namespace flow
