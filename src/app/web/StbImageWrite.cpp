// The PNG writer's code for the browser build, where the host's libstb cannot be linked.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
