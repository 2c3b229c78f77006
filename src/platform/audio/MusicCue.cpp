/*
 * Ties a music request to the time a component is enabled, keyed by `this`; in an engine without
 * an AudioSystem both calls do nothing.
 */
#include "platform/audio/MusicCue.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

void MusicCue::Describe(TypeBuilder<MusicCue>& t) { t.Field("music", &MusicCue::music).Required(); }

void MusicCue::OnEnable() {
    if (auto* a = engine().system<AudioSystem>()) a->PushMusic(this, music.name);
}

void MusicCue::OnDisable() {
    if (auto* a = engine().system<AudioSystem>()) a->PopMusic(this);
}

}  // namespace platform
