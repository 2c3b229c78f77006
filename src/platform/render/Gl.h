#pragma once
// The OpenGL ES 3.0 API, the subset that WebGL 2 also has.
#include <GLES3/gl3.h>
