#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/scenefile/FieldTraits.h"

namespace levels::archery {

// Four bounds of the aim in world units, not an origin and a size: x is the least Z,
// width the greatest Z, y the greatest Y and height the least Y.
struct TargetRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const TargetRect&) const = default;
};

}  // namespace levels::archery

namespace platform {

// Written as [x, y, width, height] or {"x", "y", "width", "height"}.
template <>
struct FieldTraits<levels::archery::TargetRect> {
    static std::string Label() { return "rectangle"; }
    static bool Read(const nlohmann::json& j, levels::archery::TargetRect& out, FieldReader&, std::string& err) {
        const char* names[4] = {"x", "y", "width", "height"};
        float* slots[4] = {&out.x, &out.y, &out.width, &out.height};
        for (int i = 0; i < 4; ++i) {
            const nlohmann::json* v = nullptr;
            if (j.is_array() && j.size() == 4) v = &j[static_cast<size_t>(i)];
            else if (j.is_object() && j.contains(names[i])) v = &j[names[i]];
            if (!v || !v->is_number()) {
                err = "expected [x, y, width, height] or {\"x\", \"y\", \"width\", \"height\"} of numbers";
                return false;
            }
            *slots[i] = v->get<float>();
        }
        return true;
    }
};

}  // namespace platform
