#pragma once
#include <cstddef>

namespace platform {

// The bytes of the interface's TrueType font, generated at build time from the
// Debian font file (cmake/EmbeddedFont.cmake).
extern const unsigned char kInterfaceFont[];
extern const std::size_t kInterfaceFont_size;

}  // namespace platform
