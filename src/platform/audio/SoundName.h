#pragma once
#include <string>

#include "platform/scenefile/FieldTraits.h"

namespace platform {

// A sound's or music loop's name in scene data: refused when the file loads if there is no
// recipe for it in sounds/, so a misspelt cue is found before anyone listens for it.
struct SoundName {
    std::string name;
};

template <>
struct FieldTraits<SoundName> {
    static std::string Label() { return "sound name"; }
    static bool Read(const nlohmann::json& j, SoundName& out, FieldReader& r, std::string& err);
};

}  // namespace platform
