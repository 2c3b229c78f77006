/*
 * Makes the animator component known to a registry under the name "Animator".
 */
#include "platform/anim/Registration.h"

#include "platform/anim/Animator.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform::anim {

void RegisterComponents(ComponentRegistry& r) { r.Register<Animator>("Animator"); }

}  // namespace platform::anim
