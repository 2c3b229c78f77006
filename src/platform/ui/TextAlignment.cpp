/*
 * Turns a written alignment name into its enumerator by dropping separators and case, then looking
 * the result up in a table.
 */
#include "platform/ui/TextAlignment.h"

#include <cctype>

namespace platform {

bool TextAlignmentFromName(const std::string& name, TextAlignment& out) {
    std::string key;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The index is the enumerator's value, so this order must match the enum: "Middle Center"
    // becomes "middlecenter", index 4.
    static const char* const kNames[] = {"upperleft",  "uppercenter",  "upperright",  "middleleft", "middlecenter",
                                         "middleright", "lowerleft",  "lowercenter", "lowerright"};
    for (int i = 0; i < 9; ++i)
        if (key == kNames[i]) {
            out = static_cast<TextAlignment>(i);
            return true;
        }
    if (key == "center" || key == "centre" || key == "middlecentre") {
        out = TextAlignment::MiddleCenter;
        return true;
    }
    return false;
}

}  // namespace platform
