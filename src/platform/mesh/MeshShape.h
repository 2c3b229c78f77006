#pragma once
#include <string>

#include "platform/scenefile/FieldTraits.h"

namespace platform {

// The procedural primitives a MeshRenderer can be; scene data names them.
enum class MeshShape { Box, RoundedBox, Sphere, Cylinder, Capsule, Cone, Plane, Torus, Rock, Disc };

const char* MeshShapeName(MeshShape s);
// False for a name that is no shape.
bool ParseMeshShape(const std::string& name, MeshShape& out);
// "box, roundedBox, ...", for messages.
std::string MeshShapeNames();

template <>
struct FieldTraits<MeshShape> {
    static std::string Label() { return "shape name"; }
    static bool Read(const nlohmann::json& j, MeshShape& out, FieldReader&, std::string& err) {
        if (!j.is_string()) { err = "expected a shape name, one of " + MeshShapeNames(); return false; }
        if (!ParseMeshShape(j.get<std::string>(), out)) {
            err = "unknown shape \"" + j.get<std::string>() + "\"; known shapes: " + MeshShapeNames();
            return false;
        }
        return true;
    }
};

}  // namespace platform
