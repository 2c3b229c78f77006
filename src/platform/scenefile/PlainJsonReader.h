#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace platform {

// A quick reader for the JSON our files are written in: objects, lists, numbers, plain ASCII
// texts with the common escapes, comments. It builds the same document as the library's
// reader, value for value. Anything else (an error, a key given twice, nesting past
// `maxDepth`, \u escapes, other than ASCII text) it declines, and the checking reader, slower,
// reads the file and says what is wrong.
class PlainJsonReader {
public:
    // True with `out` filled; false (out untouched) when declined.
    static bool Read(std::string_view text, size_t maxDepth, nlohmann::json& out);
};

}  // namespace platform
