/*
 * Checks that the threaded driver is requested through an environment variable only when that
 * variable is unset, restoring its earlier state afterwards.
 */
#include "platform/render/DriverOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using platform::DriverOptions;

namespace {

// Puts the variable back as it was, whatever the test did.
class KeepVariable {
public:
    // The value is copied because later setenv calls may invalidate getenv's pointer. An empty
    // optional records that the variable was unset, which differs from set but empty.
    KeepVariable() {
        if (const char* v = std::getenv("mesa_glthread")) old_ = v;
    }
    ~KeepVariable() {
        if (old_) setenv("mesa_glthread", old_->c_str(), 1);
        else unsetenv("mesa_glthread");
    }

private:
    std::optional<std::string> old_;
};

TEST(DriverOptions, ThreadedDriverAskedForUnlessTheUserChose) {
    KeepVariable keep;
    unsetenv("mesa_glthread");
    DriverOptions::PreferThreadedDriver();
    ASSERT_NE(std::getenv("mesa_glthread"), nullptr);
    EXPECT_STREQ(std::getenv("mesa_glthread"), "true");

    setenv("mesa_glthread", "false", 1);
    DriverOptions::PreferThreadedDriver();
    EXPECT_STREQ(std::getenv("mesa_glthread"), "false");
}

}  // namespace
