#include "app/Registration.h"

#include "app/RenderFrontEnd.h"

#include "adverts/Registration.h"
#include "flow/Registration.h"
#include "input/Registration.h"
#include "levels/archery/Registration.h"
#include "levels/cooking/Registration.h"
#include "levels/decor/Registration.h"
#include "levels/engineering/Registration.h"
#include "levels/gymnastics/Registration.h"
#include "levels/rafting/Registration.h"
#include "levels/survival/Registration.h"
#include "platform/ads/DemoAdNetwork.h"
#include "platform/anim/AnimController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Registration.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/DemoPusher.h"
#include "platform/physics/DemoRagdoll.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/DemoOrbit.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailEffect.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DemoPressCounter.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace app {

void RegisterAllComponents(platform::ComponentRegistry& r) {
    r.Register<platform::Camera>("Camera");
    r.Register<platform::MeshRenderer>("MeshRenderer");
    r.Register<platform::SpriteRenderer>("SpriteRenderer");
    r.Register<platform::Light>("Light");
    r.Register<platform::Sky>("Sky");
    r.Register<platform::ParticleEffect>("ParticleEffect");
    r.Register<platform::TrailEffect>("TrailEffect");
    r.Register<platform::DemoOrbit>("DemoOrbit");
    r.Register<platform::RectTransform>("RectTransform");
    r.Register<platform::Canvas>("Canvas");
    r.Register<platform::Image>("Image");
    r.Register<platform::Text>("Text");
    r.Register<platform::CanvasGroup>("CanvasGroup");
    r.Register<platform::Button>("Button");
    r.Register<platform::DemoPressCounter>("DemoPressCounter");
    r.Register<platform::RigidBody>("RigidBody");
    r.Register<platform::BoxCollider>("BoxCollider");
    r.Register<platform::SphereCollider>("SphereCollider");
    r.Register<platform::CapsuleCollider>("CapsuleCollider");
    r.Register<platform::MeshCollider>("MeshCollider");
    r.Register<platform::Joint>("Joint");
    r.Register<platform::Animator>("Animator");
    r.Register<platform::DemoPusher>("DemoPusher");
    r.Register<platform::DemoRagdoll>("DemoRagdoll");
    platform::audio::RegisterComponents(r);
    // The game: each folder names its own types.
    adverts::RegisterComponents(r);
    flow::RegisterComponents(r);
    input::RegisterComponents(r);
    levels::decor::RegisterComponents(r);
    levels::survival::RegisterComponents(r);
    levels::cooking::RegisterComponents(r);
    levels::rafting::RegisterComponents(r);
    levels::engineering::RegisterComponents(r);
    levels::archery::RegisterComponents(r);
    levels::gymnastics::RegisterComponents(r);
}

void AddSystems(platform::Engine& engine) {
    platform::InstallRenderAssets(engine.assets());
    InstallRenderFrontEnd();
    engine.AddSystem(std::make_unique<platform::InterfaceSystem>(engine));
    // Runs take the demo network's adverts; the player's --ads sets how it behaves.
    engine.AddSystem(std::make_unique<platform::DemoAdNetwork>(engine));
    platform::AnimController::InstallLoader(engine.assets());
    if (!engine.system<platform::PhysicsWorld>()) engine.AddSystem(std::make_unique<platform::PhysicsWorld>(engine));
    // Every button clicks.
    platform::AudioSystem::Install(engine).SetButtonSound("button");
}

}  // namespace app
