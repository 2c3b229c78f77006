/*
 * Times one block before a sink is set, one while it is set and one after it is cleared, then
 * reads the trace file back to see which of the three labels reached it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/services/ScopedTimer.h"
#include "platform/services/Trace.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Timings are written only while a sink is set, and never once it is taken away again.
TEST(ScopedTimer, WritesATimingLineOnlyWithASink) {
    // The process id in the name keeps test processes that run side by side out of each other's
    // file.
    const auto file = std::filesystem::temp_directory_path() / ("bt-timer-" + std::to_string(::getpid()) + ".jsonl");
    {
        platform::Trace trace;
        ASSERT_TRUE(trace.Open(file.string(), nullptr));
        { platform::ScopedTimer off("picture", "before"); }
        platform::ScopedTimer::SetSink(&trace);
        { platform::ScopedTimer on("picture", "badge_survival"); }
        // The sink is shared by all timers and points at a local, so it is cleared before the
        // trace is destroyed.
        platform::ScopedTimer::SetSink(nullptr);
        { platform::ScopedTimer off("picture", "after"); }
    }
    const std::string text = ReadAll(file);
    std::filesystem::remove(file);
    EXPECT_NE(text.find("\"kind\":\"timing\""), std::string::npos) << text;
    EXPECT_NE(text.find("badge_survival"), std::string::npos) << text;
    EXPECT_EQ(text.find("before"), std::string::npos) << text;
    EXPECT_EQ(text.find("after"), std::string::npos) << text;
}

}  // namespace
