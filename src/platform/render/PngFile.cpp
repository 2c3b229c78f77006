/*
 * Turns bottom-up RGBA rows the right way up and writes them as a PNG through stb_image_write.
 */
#include "platform/render/PngFile.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>

namespace platform {

bool PngFile::Write(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    // Widening to size_t before multiplying keeps large sizes from overflowing int. A longer
    // buffer is accepted and its excess ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = file + ": no picture to write";
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(file).parent_path();
    // `ec` keeps this from throwing; if the folder cannot be made, the write below fails and
    // reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // PNG rows go top first.
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> upright(stride * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.data() + stride * static_cast<size_t>(height - 1 - y), stride, upright.data() + stride * static_cast<size_t>(y));
    if (!stbi_write_png(file.c_str(), width, height, 4, upright.data(), static_cast<int>(stride))) {
        error = file + ": cannot write the PNG file";
        return false;
    }
    return true;
}

}  // namespace platform
