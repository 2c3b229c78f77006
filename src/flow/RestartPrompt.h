#pragma once
#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
}

namespace flow {

// The play-again prompt over a level opened by itself; its button restarts the level.
class RestartPrompt : public platform::Component {
public:
    void RestartClicked();

    static void Describe(platform::TypeBuilder<RestartPrompt>& t);
};

}  // namespace flow
