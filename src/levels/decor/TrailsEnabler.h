#pragma once
#include "platform/core/Component.h"

namespace levels::decor {

// Switches every trail effect on its object and its active descendants on or off at once.
//
// Scene file: { "type": "TrailsEnabler" } (no fields). Controllers call TrailsEnabled(bool);
// trails under inactive children keep their flag. Sends no events.
class TrailsEnabler : public platform::Component {
public:
    void TrailsEnabled(bool enabled);
};

}  // namespace levels::decor
