#pragma once
#include <string>

#include "platform/audio/SoundName.h"
#include "platform/core/Component.h"

namespace platform {

template <class C>
class TypeBuilder;

// Asks for a music loop while its object is enabled; the loop asked for before comes back
// when it goes (a level's music over the map's).
class MusicCue : public Component {
public:
    SoundName music;

    static void Describe(TypeBuilder<MusicCue>& t);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
