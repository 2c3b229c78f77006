#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/audio/SoundName.h"
#include "platform/scenefile/FieldTraits.h"

namespace platform {

template <class C>
class TypeBuilder;

// When a cue sounds: when its object starts, each time it is enabled, when the button on its
// object is pressed, or only when its Play operation is called.
enum class SoundTrigger { Start, Enable, Click, Call };

template <>
struct FieldTraits<SoundTrigger> {
    static std::string Label() { return "\"Start\", \"Enable\", \"Click\" or \"Call\""; }
    static bool Read(const nlohmann::json& j, SoundTrigger& out, FieldReader& r, std::string& err);
};

// Plays a named sound for scene data. A looping cue stops when its object is disabled.
class SoundCue : public Component {
public:
    SoundName sound;
    SoundTrigger playOn = SoundTrigger::Start;
    float volume = 1;
    float pitch = 1;
    bool loop = false;

    static void Describe(TypeBuilder<SoundCue>& t);

    void Play();
    void Stop();
    uint32_t voice() const { return voice_; }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    uint32_t voice_ = 0;
};

}  // namespace platform
