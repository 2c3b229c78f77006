#pragma once
#include <string>

#include "platform/scenefile/FieldTraits.h"

namespace platform {

// Where a label's lines sit in its box: rows top to bottom, columns left to right.
enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

inline int AlignmentColumn(TextAlignment a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
inline int AlignmentRow(TextAlignment a) { return static_cast<int>(a) / 3; }     // 0 top, 1 middle, 2 bottom

// Answers false for an unknown name. Names are the enumerators' ("MiddleCenter"),
// case-insensitive, also with a space or hyphen ("middle center"), plus "center".
bool TextAlignmentFromName(const std::string& name, TextAlignment& out);

// Scene data writes an alignment as its number 0..8 or its name.
template <>
struct FieldTraits<TextAlignment> {
    static std::string Label() { return "alignment (0..8 or a name such as \"MiddleCenter\")"; }
    static bool Read(const nlohmann::json& j, TextAlignment& out, FieldReader&, std::string& err) {
        if (j.is_number_integer()) {
            long long v = j.get<long long>();
            if (v < 0 || v > 8) { err = std::to_string(v) + " is not an alignment: must be 0..8"; return false; }
            out = static_cast<TextAlignment>(v);
            return true;
        }
        if (j.is_string()) {
            if (TextAlignmentFromName(j.get<std::string>(), out)) return true;
            err = "unknown alignment \"" + j.get<std::string>() + "\"";
            return false;
        }
        err = "expected an alignment number 0..8 or name";
        return false;
    }
};

}  // namespace platform
