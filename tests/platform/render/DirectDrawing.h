#pragma once
// A drawing's pixels made straight from its text, with no library, cache or threads between:
// what the art a test loads must equal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/VectorDrawing.h"

namespace platform::test {

inline CpuTexture DirectDrawing(const char* json) {
    VectorDrawing d;
    std::string error;
    EXPECT_TRUE(d.Read(nlohmann::json::parse(json), "direct", error)) << error;
    CpuTexture t;
    d.Rasterise(t);
    return t;
}

}  // namespace platform::test
