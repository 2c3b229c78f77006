#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "levels/gymnastics/GymRig.h"
#include "platform/anim/Animator.h"
#include "platform/services/Log.h"

using levels::gymnastics::StackingPlayerAnimation;
using Mode = levels::gymnastics::PlayStackingAnimationAction;
using platform::Vec3;

namespace {

TEST(StackingRunner, JumpMultiplierSteps) {
    struct Case {
        float height, m;
    };
    const Case cases[] = {{0, 1},     {27.9f, 1},  {28, 1.5f}, {30.9f, 1.5f}, {31, 2},   {47, 2},
                          {48, 2.5f}, {51, 2.5f},  {52, 3},    {65, 3},       {66, 3.5f}, {80, 3.5f}};
    for (const Case& c : cases) EXPECT_EQ(StackingPlayerAnimation::JumpMultiplier(c.height), c.m) << c.height;
}

TEST(StackingRunner, GoodWindowsIncludeBothEndsAndOtherPlacesAlwaysFail) {
    struct Case {
        int scout, height;
        bool flail;
    };
    const Case cases[] = {{0, 13, true},  {0, 14, false}, {0, 30, false}, {0, 31, true},  {1, 30, true},
                          {1, 31, false}, {1, 48, false}, {1, 49, true},  {2, 48, true},  {2, 49, false},
                          {2, 65, false}, {2, 66, true},  {3, 50, true},  {-1, 20, true}};
    for (const Case& c : cases)
        EXPECT_EQ(StackingPlayerAnimation::WillFlail(c.scout, c.height), c.flail) << c.scout << " " << c.height;
}

TEST(StackingRunner, GoodRunsComeDownOnTheShouldersBelowAndFailedOnesOnTheGround) {
    struct Case {
        int scout, height;
        float lift;  // in scout heights
    };
    const Case cases[] = {
        {0, 14, 0}, {0, 30, 0}, {0, 40, 0},
        {1, 31, 1}, {1, 47, 1},
        {1, 48, 1},  // a 2.5 arc: on the shoulders too, not inside the bottom scout
        {1, 20, 0},
        {2, 50, 2},  // likewise
        {2, 52, 2}, {2, 65, 2}, {2, 66, 0}, {3, 50, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(StackingPlayerAnimation::LandingLift(c.scout, c.height, 3.1f), c.lift * 3.1f)
            << c.scout << " " << c.height;
}

// A scout made from the shipped template next to the level's own, started by hand.
TEST(StackingRunner, TheLogLineGivesPlaceHeightAndTheShortestMultiplier) {
    struct Case {
        int scout, height;
        const char* line;
    };
    const Case cases[] = {{1, 35, "1 : 35 : 2"}, {0, 29, "0 : 29 : 1.5"}, {2, 60, "2 : 60 : 3"},
                          {1, 50, "1 : 50 : 2.5"}, {2, 70, "2 : 70 : 3.5"}, {0, 0, "0 : 0 : 1"}};
    GymRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    std::vector<StackingPlayerAnimation*> scouts;
    for (size_t i = 0; i < std::size(cases); ++i)
        scouts.push_back(rig.e->Instantiate(*rig.ctl().templatePlayer, {0, 0, -40.f - 3.f * i}, platform::Quat::Identity())
                             ->GetComponent<StackingPlayerAnimation>());
    rig.Frame();
    platform::LogCapture log(rig.e->log());
    for (size_t i = 0; i < std::size(cases); ++i) scouts[i]->StartRun(&rig.ctl(), cases[i].scout, cases[i].height);
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.line);
    EXPECT_EQ(log.lines(), expected);
    // A scout runs once: a second start is not logged and changes nothing.
    scouts[0]->StartRun(&rig.ctl(), 2, 60);
    EXPECT_EQ(log.lines().size(), expected.size());
    EXPECT_EQ(scouts[0]->jumpHeight(), 35);
}

// Notes the runner's placing after every fixed step (it is made after the runner, so it steps
// after it).
struct StepProbe : platform::Component {
    StackingPlayerAnimation* runner = nullptr;
    struct Step {
        Mode mode;
        float progress;
        Vec3 root;
    };
    std::vector<Step> steps;
    void FixedUpdate() override { steps.push_back({runner->PlayerState, runner->progress(), runner->playerRoot->position()}); }
};

TEST(StackingRunner, ARunHopsOntoTheTrampolineFliesAndLandsOnTheStack) {
    GymRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto& ctl = rig.ctl();
    auto& first = rig.runner(0);
    auto* probe = ctl.scout(0)->AddComponent<StepProbe>();
    probe->runner = &first;
    ASSERT_TRUE(rig.TapAtHeight(22));
    // Each mode with its one animator parameter; "Trampoline" comes while the hop is on.
    std::vector<Mode> modes;
    bool bounceBeforeFlight = false;
    rig.RunUntil([&] {
        if (modes.empty() || modes.back() != first.PlayerState) {
            modes.push_back(first.PlayerState);
            const char* on = first.PlayerState == Mode::Runnning ? "isRunning"
                             : first.PlayerState == Mode::Jump    ? "isJump"
                             : first.PlayerState == Mode::Jumping ? "isJumping"
                                                                  : "isJumped";
            for (const char* p : {"isRunning", "isJump", "isJumping", "isJumped"})
                EXPECT_EQ(first.anim->GetBool(p), std::string(p) == on) << p;
        }
        if (first.PlayerState == Mode::Jump && ctl.animTrampoline->GetBool("isBounce")) bounceBeforeFlight = true;
        return first.finished();
    });
    EXPECT_EQ(modes, (std::vector<Mode>{Mode::Runnning, Mode::Jump, Mode::Jumping, Mode::Landed}));
    EXPECT_TRUE(bounceBeforeFlight);

    // The hop rises one unit over the line to the trampoline; the flight one scout height (the
    // multiplier of 22 is 1) over the line to the stack.
    auto highest = [&](Mode m, Vec3 a, Vec3 b) {
        float best = -100;
        for (auto& s : probe->steps) {
            if (s.mode != m) continue;
            float t = std::clamp((s.root.z - a.z) / (b.z - a.z), 0.f, 1.f);
            best = std::max(best, s.root.y - (a.y + (b.y - a.y) * t));
        }
        return best;
    };
    Vec3 p2 = ctl.movePoints[2]->position(), p3 = ctl.movePoints[3]->position(), p4 = ctl.movePoints[4]->position();
    EXPECT_NEAR(highest(Mode::Jump, p2, p3), 1.f, 0.01f);
    EXPECT_NEAR(highest(Mode::Jumping, p3, p4), first.height(), 0.02f);
    EXPECT_EQ(ctl.scout(0)->position(), p4);
    EXPECT_FALSE(rig.ragdoll(0).limp());

    // The next scout waits at the start with the middle dial, the needle free at once.
    ASSERT_EQ(ctl.scoutsMade(), 2);
    EXPECT_EQ(ctl.scout(1)->position(), ctl.movePoints[0]->position());
    EXPECT_EQ(ctl.arrowBackground->picture, ctl.touchMid);
    EXPECT_FALSE(ctl.needleStopped());
    EXPECT_TRUE(ctl.partReadyPlayer->object().activeSelf());
    EXPECT_TRUE(ctl.partPlayerLanded->isPlaying());
    EXPECT_FALSE(ctl.animTrampoline->GetBool("isBounce"));
    rig.Run(1.05);
    EXPECT_FLOAT_EQ(ctl.controls->object().localScale().x, 1);

    // The second and third land one and two scout heights up, standing on the scouts below.
    ASSERT_TRUE(rig.PlayScout(40));
    EXPECT_NEAR(ctl.scout(1)->position().y, p4.y + first.height(), 1e-4f);
    ASSERT_TRUE(rig.PlayScout(58));
    EXPECT_NEAR(ctl.scout(2)->position().y, p4.y + 2 * first.height(), 1e-4f);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rig.ragdoll(i).limp()) << i;
}

// Frames of 0.1 s run five fixed steps each, so the flight's end and the switch to landed (from
// the timed sequence, once a frame) are several steps apart. Those steps hold the scout at its
// landing height, on the shoulders of the scout below, never down inside it.
TEST(StackingRunner, StepsBetweenTheFlightsEndAndTheLandingKeepTheLandingHeight) {
    GymRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto& ctl = rig.ctl();
    ASSERT_TRUE(rig.PlayScout(22));
    ASSERT_TRUE(rig.TapAtHeight(40));  // a raised landing: up 2 heights, down to 1
    auto& second = rig.runner(1);
    auto* probe = ctl.scout(1)->AddComponent<StepProbe>();
    probe->runner = &second;
    ASSERT_TRUE(rig.RunUntil([&] { return second.PlayerState == Mode::Jumping; }));
    for (int i = 0; i < 40 && !second.finished(); ++i) rig.Frame(0.1f);
    ASSERT_TRUE(second.finished());

    const Vec3 p3 = ctl.movePoints[3]->position(), p4 = ctl.movePoints[4]->position();
    const float stepsOfFlight = Vec3::Distance(p3, p4) / second.moveSpeed;
    const float landing = p4.y + second.height();
    int afterTheEnd = 0;
    for (auto& s : probe->steps) {
        if (s.mode != Mode::Jumping) continue;
        // Past the middle of the arc the scout comes down towards the landing height, not below.
        if (s.progress > 0.5f + 1 / stepsOfFlight) {
            EXPECT_GE(s.root.y, landing - 1e-3f) << s.progress;
        }
        if (s.progress > 1 + 0.5f / stepsOfFlight) {
            ++afterTheEnd;
            EXPECT_NEAR(s.root.y, landing, 1e-4f);
        }
    }
    EXPECT_GE(afterTheEnd, 1) << "the frames must leave steps between the flight's end and the landing";
    EXPECT_NEAR(ctl.scout(1)->position().y, landing, 1e-4f);
    EXPECT_FALSE(rig.ragdoll(0).limp()) << "the landing does not bring down the scout below";
}

}  // namespace
