#include <gtest/gtest.h>

#include "app/InputScript.h"

using namespace app;
using platform::Input;
using platform::TouchPhase;
using platform::Vec2;

TEST(InputScript, RefusesABadLineNamingIt) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"at 1 tap 10 10\nat x tap 1 1", "s.txt:2: expected \"at TIME COMMAND\""},
        {"at 1 jump", "s.txt:1: unknown command \"jump\""},
        {"# fine\n\nat 1 move 10", "s.txt:3: bad arguments for \"move\""},
        {"at 2 up\nat 1 up", "s.txt:2: times must not go backwards"},
        {"at 1 drag A to B", "s.txt:1: bad arguments for \"drag\""},
        {"at 1 up now", "s.txt:1: unexpected \"now\""},
        {"at 1 mouse wiggle", "s.txt:1: unknown mouse command"},
    };
    for (const auto& c : cases) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(s.Parse(c.text, "s.txt", err)) << c.text;
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.text << "\n got: " << err;
    }
}

TEST(InputScript, GlidesOnePositionAFrameAndDragsReleaseAfterTheGlide) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(s.Parse("at 0 drag Item to 100 0 over 0.1  # named start\nat 0.5 quit", "s.txt", err)) << err;
    Input in;
    auto locate = [](const std::string& n, Vec2& out) {
        if (n != "Item") return false;
        out = {0, 0};
        return true;
    };
    std::vector<float> xs;
    std::vector<TouchPhase> phases;
    double t = 0;
    for (int f = 0; f < 12; ++f, t += 0.02) {
        s.Apply(t, in, locate);
        in.BeginFrame();
        if (in.touchCount()) { xs.push_back(in.GetTouch(0).position.x); phases.push_back(in.GetTouch(0).phase); }
    }
    ASSERT_GE(xs.size(), 7u);
    EXPECT_EQ(phases.front(), TouchPhase::Began);
    EXPECT_FLOAT_EQ(xs[1], 20);
    EXPECT_FLOAT_EQ(xs[5], 100);
    EXPECT_EQ(phases[5], TouchPhase::Moved);
    EXPECT_EQ(phases[6], TouchPhase::Ended);
    EXPECT_FALSE(s.quitRequested());
    s.Apply(0.5, in, locate);
    EXPECT_TRUE(s.quitRequested());
}

TEST(InputScript, ANameOnNoScreenIsReportedNotIgnored) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(s.Parse("at 0 tap PlayButton", "s.txt", err));
    Input in;
    s.Apply(0, in, [](const std::string&, Vec2&) { return false; });
    ASSERT_EQ(s.problems().size(), 1u);
    EXPECT_EQ(s.problems()[0], "s.txt:1: no object \"PlayButton\" on screen");
}
