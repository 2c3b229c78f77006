#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/scenefile/FieldTraits.h"

namespace platform {

// One flag per world axis: which axes of a body's motion are held still.
struct AxisFlags {
    bool x = false, y = false, z = false;
    constexpr AxisFlags() = default;
    constexpr AxisFlags(bool x_, bool y_, bool z_) : x(x_), y(y_), z(z_) {}
    static constexpr AxisFlags All() { return {true, true, true}; }
    constexpr bool any() const { return x || y || z; }
    constexpr bool operator==(const AxisFlags&) const = default;
};

// Written as true/false (every axis), [x, y, z] of booleans or of 0 and 1, or {"x", "y", "z"}.
template <>
struct FieldTraits<AxisFlags> {
    static std::string Label() { return "axis flags"; }
    static bool Read(const nlohmann::json& j, AxisFlags& out, FieldReader&, std::string& err) {
        if (j.is_boolean()) {
            bool b = j.get<bool>();
            out = {b, b, b};
            return true;
        }
        auto flag = [&err](const nlohmann::json& v, bool& f) {
            if (v.is_boolean()) { f = v.get<bool>(); return true; }
            if (v.is_number()) {
                double d = v.get<double>();
                if (d == 0 || d == 1) { f = d == 1; return true; }
            }
            err = "expected true/false or [x, y, z] of booleans or of 0 and 1";
            return false;
        };
        if (j.is_array() && j.size() == 3) return flag(j[0], out.x) && flag(j[1], out.y) && flag(j[2], out.z);
        if (j.is_object() && j.size() == 3 && j.contains("x") && j.contains("y") && j.contains("z"))
            return flag(j["x"], out.x) && flag(j["y"], out.y) && flag(j["z"], out.z);
        err = "expected true/false or [x, y, z] of booleans or of 0 and 1";
        return false;
    }
};

}  // namespace platform
