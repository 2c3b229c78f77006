/*
 * Binds the names "SoundCue" and "MusicCue" to their component classes in the registry the caller
 * passes in.
 */
#include "platform/audio/Registration.h"

#include "platform/audio/MusicCue.h"
#include "platform/audio/SoundCue.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform::audio {

void RegisterComponents(ComponentRegistry& r) {
    r.Register<SoundCue>("SoundCue");
    r.Register<MusicCue>("MusicCue");
}

}  // namespace platform::audio
