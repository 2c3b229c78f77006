#include "levels/rafting/CollisionDetect.h"

#include "flow/SceneControllerParent.h"
#include "platform/core/Collision.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::rafting {

using namespace platform;

void CollisionDetect::Describe(TypeBuilder<CollisionDetect>& t) { t.Field("tagRock", &CollisionDetect::tagRock); }

void CollisionDetect::Start() {
    if (SceneObject* scripts = engine().Find(flow::SceneControllerParent::kSceneScripts))
        sp = scripts->GetComponent<flow::SceneControllerParent>();
    if (!sp) engine().log().Line("<color=red> NO SCENE");
}

void CollisionDetect::OnCollisionBegin(const Collision& c) {
    // The tag of the other body's object; a collider without a body is its own object.
    SceneObject* other = c.otherBodyObject ? c.otherBodyObject : c.other;
    if (sp && other) sp->SceneEvent("Collided", other->tag());
}

}  // namespace levels::rafting
