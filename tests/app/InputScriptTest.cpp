/*
 * Checks how timed text commands become touches, a quit request and a resize. Parse takes the
 * whole text first and refuses it with a message giving source name and line; Apply is then called
 * once a frame with the current time and feeds Input whatever is due. Object names are looked up
 * through a callback at that point, so an unknown name is a problem of the run and not a parse
 * error. The tests call Apply before Input::BeginFrame and read the touches after both, and they
 * set the time themselves, so no real clock is involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/InputScript.h"

using namespace app;
using platform::Input;
using platform::TouchPhase;
using platform::Vec2;

TEST(InputScript, RefusesABadLineNamingIt) {
    struct Case {
        const char* text;
        // Matched as a part of the message, so a case may give only its beginning.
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
        // Numbers are decimal, and a word that only looks like one is not taken as a name.
        {"at 0x10 tap 1 1", "s.txt:1: \"0x10\" is not a decimal number"},
        {"at 1 tap 1e400 5", "s.txt:1: \"1e400\" is out of range"},
        {"at 1 down 10 3px", "s.txt:1: \"3px\" is not a decimal number"},
        {"at 1 tap 3DLabel", "s.txt:1: \"3DLabel\" is not a decimal number (a name that starts like a number goes in double quotes)"},
        {"at 1 drag 3DItem to 5 5 over 1", "s.txt:1: \"3DItem\" is not a decimal number (a name that starts"},
        {"at 1 tap \"Main Camera", "s.txt:1: a quoted name has no closing quote"},
        {"at 1 finger 0 down 1 1", "s.txt:1: expected \"finger N\" with N from 1 to 10"},
        {"at 1 finger 2", "s.txt:1: expected a touch command after \"finger N\""},
        {"at 1 finger 2 mouse up", "s.txt:1: \"finger N\" goes only before down, move, up, tap and drag"},
        {"at 1 resize 800by480", "s.txt:1: expected \"resize WIDTHxHEIGHT\""},
        {"at 1 resize 8x8", "s.txt:1: expected \"resize WIDTHxHEIGHT\""},
    };
    for (const auto& c : cases) {
        // A fresh script and error text for each case, so no message can come from the case
        // before.
        InputScript s;
        std::string err;
        EXPECT_FALSE(s.Parse(c.text, "s.txt", err)) << c.text;
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.text << "\n got: " << err;
    }
}

TEST(InputScript, GlidesOnePositionAFrameAndDragsReleaseAfterTheGlide) {
    InputScript s;
    std::string err;
    // The glide covers 100 px in 0.1 s and frames are 0.02 s apart, so each frame moves 20 px:
    // index 1 is at 20 and index 5 at 100, still Moved. The release comes one frame later, at
    // index 6.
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
    // Twelve frames end at 0.22 s, well before the quit at 0.5 s, so the quit must not show yet.
    for (int f = 0; f < 12; ++f, t += 0.02) {
        s.Apply(t, in, locate);
        in.BeginFrame();
        // Both lists grow together, so one index means the same frame in each.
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
    // The size is asserted first because the next line reads the first entry.
    ASSERT_EQ(s.problems().size(), 1u);
    EXPECT_EQ(s.problems()[0], "s.txt:1: no object \"PlayButton\" on screen");
}

// Quoted names aim at objects with spaces in their names, "finger N" drives the N-th finger
// beside the first, and a resize is handed to the player once, in the frame it is due.
TEST(InputScript, QuotedNamesFingersAndResize) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(s.Parse("at 0 tap \"Main Camera\"  # a name with a space\n"
                        "at 0.1 down 10 10\n"
                        "at 0.1 finger 2 down 500 20\n"
                        "at 0.2 finger 2 move 600 20\n"
                        "at 0.3 finger 2 up\n"
                        "at 0.4 resize 800x480\n"
                        "at 0.5 up\n"
                        "at 0.5 tap \"# not a comment\"",
                        "s.txt", err))
        << err;
    std::vector<std::string> asked;
    auto locate = [&](const std::string& n, Vec2& out) {
        // Records each name looked up, in order. Commands given as coordinates must not appear
        // here.
        asked.push_back(n);
        out = {1, 2};
        return true;
    };
    Input in;
    struct Frame {
        double t;
        std::vector<std::pair<int, TouchPhase>> touches;
    };
    std::vector<Frame> frames;
    int w = 0, h = 0;
    bool resized = false;
    // Adding 0.05 repeatedly gathers rounding error, so times are compared with a small tolerance
    // and never for equality.
    for (double t = 0; t < 0.65; t += 0.05) {
        s.Apply(t, in, locate);
        // Asked in every frame, although the script holds one resize; a second true answer would
        // fail the test.
        if (s.TakeResize(w, h)) {
            EXPECT_NEAR(t, 0.4, 1e-9);
            EXPECT_FALSE(resized) << "handed over once";
            resized = true;
        }
        in.BeginFrame();
        Frame f{t, {}};
        for (auto& touch : in.touches()) f.touches.push_back({touch.fingerId, touch.phase});
        frames.push_back(f);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"Main Camera", "# not a comment"}));
    ASSERT_TRUE(resized);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 480);
    // A time that matches no frame gives an empty frame, so the comparison fails plainly. It is
    // static because the lambda returns a reference.
    auto at = [&](double t) -> const Frame& {
        for (auto& f : frames)
            if (std::abs(f.t - t) < 1e-9) return f;
        static Frame none;
        return none;
    };
    using P = std::vector<std::pair<int, TouchPhase>>;
    // Finger ids start at 0, so "finger 2" in the script is id 1 here, and a plain "down" is id 0.
    EXPECT_EQ(at(0.1).touches, (P{{0, TouchPhase::Began}, {1, TouchPhase::Began}}));
    EXPECT_EQ(at(0.2).touches, (P{{0, TouchPhase::Stationary}, {1, TouchPhase::Moved}}));
    EXPECT_EQ(at(0.3).touches, (P{{0, TouchPhase::Stationary}, {1, TouchPhase::Ended}}));
    // The ended touch is gone from the next frame, while the first finger stays down until its own
    // "up" at 0.5 s.
    EXPECT_EQ(at(0.35).touches, (P{{0, TouchPhase::Stationary}}));
}
