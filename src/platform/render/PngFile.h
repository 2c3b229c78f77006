#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes RGBA pixels stored bottom row first as an upright PNG.
class PngFile {
public:
    static bool Write(const std::string& file, int width, int height, const std::vector<uint8_t>& rgbaBottomUp, std::string& error);
};

}  // namespace platform
