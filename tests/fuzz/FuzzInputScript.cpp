// Recorded input scripts from any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/InputScript.h"

// The result of Parse is ignored, because rejected input is a normal outcome here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::InputScript script;
    std::string error;
    script.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", error);
    return 0;
}
