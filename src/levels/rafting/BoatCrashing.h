#pragma once
#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class ParticleEffect;
}  // namespace platform

namespace levels::rafting {

class MoveTrack;

// The raft's break-up after a crash: a splash, the sail falling, the logs drifting apart.
class BoatCrashing : public platform::Component {
public:
    // Scene data; the logs and the sail are children of the raft.
    MoveTrack* move = nullptr;
    platform::SceneObject* goLogMiddle = nullptr;
    platform::SceneObject* goLogRight1 = nullptr;
    platform::SceneObject* goLogRight2 = nullptr;
    platform::SceneObject* goLogLeft1 = nullptr;
    platform::SceneObject* goLogLeft2 = nullptr;
    platform::SceneObject* goLogSail = nullptr;
    platform::ParticleEffect* splash = nullptr;

    void Crashed();
    platform::Routine CrashedAnimation();

    static void Describe(platform::TypeBuilder<BoatCrashing>& t);
};

}  // namespace levels::rafting
