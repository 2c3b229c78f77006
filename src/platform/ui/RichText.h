#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

namespace platform {

// A stretch of label text with one look.
struct TextRun {
    std::string text;        // UTF-8
    bool hasColor = false;   // otherwise the label's colour
    Color color;
    bool bold = false;
    float size = 0;          // canvas units; 0 is the label's font size
    bool operator==(const TextRun&) const = default;
};

// Splits rich label text into runs. Understood: <color=#rrggbb>, <color=#rrggbbaa>,
// <color=name> (quotes allowed), <b>, <size=N>, each closed by its </tag>, nested.
// Anything else that looks like a tag, a closing tag with nothing open, or a
// malformed value is shown as written.
class RichText {
public:
    static std::vector<TextRun> Parse(std::string_view text);
    // The same text as one plain run, tags and all.
    static std::vector<TextRun> Plain(std::string_view text);
    // A colour by name ("red", "orange", ...) or "#rrggbb(aa)"; false when unknown.
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace platform
