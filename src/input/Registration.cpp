/*
 * Ties the four touch input classes to their scene file names; changing a string here breaks the
 * scene data that uses it as a type.
 */
#include "input/Registration.h"

#include "input/DragDrop.h"
#include "input/DropZoneHandler.h"
#include "input/SwipeLeftRight.h"
#include "input/SwipeTap.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace input {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<SwipeLeftRight>("SwipeLeftRight");
    r.Register<SwipeTap>("SwipeTap");
    r.Register<DragDrop>("DragDrop");
    r.Register<DropZoneHandler>("DropZoneHandler");
}

}  // namespace input
