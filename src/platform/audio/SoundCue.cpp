/*
 * Plays a named sound when its trigger fires and remembers the latest voice in voice_ so that it
 * can be stopped. Describe exposes the fields and the Play and Stop operations to scene data;
 * OnEnable, Start or a button listener then calls Play according to playOn. With Call, none of
 * them does.
 */
#include "platform/audio/SoundCue.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Button.h"

namespace platform {

bool FieldTraits<SoundTrigger>::Read(const nlohmann::json& j, SoundTrigger& out, FieldReader&, std::string& err) {
    static const std::pair<const char*, SoundTrigger> kNames[] = {
        {"Start", SoundTrigger::Start}, {"Enable", SoundTrigger::Enable}, {"Click", SoundTrigger::Click}, {"Call", SoundTrigger::Call}};
    if (j.is_string())
        for (auto& [n, v] : kNames)
            if (j.get<std::string>() == n) {
                out = v;
                return true;
            }
    err = "expected " + Label();
    return false;
}

void SoundCue::Describe(TypeBuilder<SoundCue>& t) {
    t.Field("sound", &SoundCue::sound).Required();
    t.Field("playOn", &SoundCue::playOn);
    t.Field("volume", &SoundCue::volume).Range(0, 2);
    t.Field("pitch", &SoundCue::pitch).Range(0.1, 4);
    t.Field("loop", &SoundCue::loop);
    t.Operation("Play", &SoundCue::Play);
    t.Operation("Stop", &SoundCue::Stop);
}

void SoundCue::Play() {
    SoundOptions o;
    o.volume = volume;
    o.pitch = pitch;
    o.loop = loop;
    o.owner = this;
    // voice_ holds one voice, so a loop still playing must be stopped before its number is
    // overwritten. Earlier one-shots are left alone, and Stop then reaches only the latest.
    if (loop) Stop();
    voice_ = AudioSystem::Play(engine(), sound.name, o);
}

void SoundCue::Stop() {
    AudioSystem::Stop(engine(), voice_, 0.15f);
    voice_ = 0;
}

void SoundCue::OnEnable() {
    if (playOn == SoundTrigger::Enable) Play();
}

void SoundCue::Start() {
    if (playOn == SoundTrigger::Start) Play();
    // A Click cue on an object without a Button gets no listener.
    if (playOn == SoundTrigger::Click)
        if (auto* b = object().GetComponent<Button>()) b->AddListener([this] { Play(); });
}

void SoundCue::OnDisable() {
    if (loop) Stop();
}

}  // namespace platform
