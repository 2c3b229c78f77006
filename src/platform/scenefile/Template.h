#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/scenefile/Asset.h"

namespace platform {

// An object tree kept as scene data, to make new objects from (arrows, splashes, posts).
// It was validated when it was loaded, so building it cannot fail.
class Template : public Asset {
public:
    nlohmann::json root;
    std::string file;  // for messages
};

}  // namespace platform
