// What a player meets around the ride itself: the steering hint at the start, the result
// panels, and a level opened by itself starting again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow/StandaloneLevel.h"
#include "levels/rafting/RaftRig.h"
#include "levels/rafting/SteerHint.h"
#include "platform/core/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using platform::Vec2;

namespace {

bool Under(const platform::SceneObject* o, const platform::SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

void Press(RaftRig& rig, platform::SceneObject* button) {
    Vec2 c = button->GetComponent<platform::RectTransform>()->ScreenRect().center();
    rig.e->input().FingerDown(0, c);
    rig.Frame();
    rig.e->input().FingerUp(0, c);
    rig.Frame();
}

}  // namespace

// The hand shows the gesture, pressing and sliding to the left, over and over while nobody
// steers; the first steer sends it away for good.
TEST(SteerHint, ShowsTheGestureUntilTheFirstSteer) {
    RaftRig rig("Scene3");
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto* hint = rig.Obj("Hint")->GetComponent<levels::rafting::SteerHint>();
    platform::Image* hand = hint->imgHand;
    auto* rect = hand->object().GetComponent<platform::RectTransform>();
    const float home = rect->GetAnchoredPosition().x;
    EXPECT_LT(hand->color.a, 0.01f) << "the ride starts before the hand shows";
    ASSERT_NE(hint->imgArrow, nullptr);
    float seen = 0, arrowSeen = 0, leftmost = home;
    for (int f = 0; f < 300; ++f) {  // 5 s, two rounds of the gesture
        rig.Frame();
        seen = std::max(seen, hand->color.a);
        arrowSeen = std::max(arrowSeen, hint->imgArrow->color.a);
        leftmost = std::min(leftmost, rect->GetAnchoredPosition().x);
    }
    EXPECT_GT(seen, 0.95f);
    EXPECT_GT(arrowSeen, 0.8f) << "the arrow shows the way the hand slides";
    EXPECT_NEAR(leftmost, home + hint->slide, 1) << "the hand slides the way round the first rock";
    EXPECT_LT(hint->slide, 0);
    EXPECT_FALSE(hint->dismissed());

    // A short nudge that does not steer leaves the hint up; a steer sends it away.
    rig.Down({700, 300});
    rig.Glide({600, 300}, 6);
    rig.Up();
    EXPECT_FALSE(hint->dismissed());
    rig.Down({800, 300});
    rig.Glide({500, 300}, 15);
    EXPECT_NE(rig.track().movingLR, 0);
    rig.Frame();
    EXPECT_TRUE(hint->dismissed());
    rig.Up();
    rig.Run(levels::rafting::SteerHint::kFadeSeconds + 0.1);
    EXPECT_FALSE(hand->object().activeInHierarchy());
    EXPECT_FALSE(hint->imgArrow->object().activeInHierarchy());
    rig.Run(3);
    EXPECT_FALSE(hand->object().activeInHierarchy()) << "it does not come back";
}

// A lost panel shows the badge faded with its "Not yet" ribbon and the retry button inside the
// part that bounces in, so both arrive together; a won panel shows the badge in its colours.
TEST(RaftResultPanel, TheBadgeIsFadedOnALossAndTheRetryRidesWithTheMessage) {
    struct Case {
        const char* name;
        bool lose;
    } cases[] = {{"lost", true}, {"won", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaftRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        auto& panel = rig.panel();
        ASSERT_NE(panel.imgBadge, nullptr);
        ASSERT_NE(panel.goNotYet, nullptr);
        ASSERT_TRUE(Under(panel.goRetryButton, panel.goTextPanel)) << "the retry button belongs to the message part";
        const platform::Color colours = panel.imgBadge->color;
        EXPECT_FALSE(panel.goNotYet->activeSelf());
        if (c.lose) rig.Obj("Block")->SetPosition({-6, 0.2f, 0});
        // Until the panel has settled, the retry button keeps its place on the message part.
        const double until = rig.e->time().time + (c.lose ? 8.5 : 12.9);
        while (rig.e->time().time < until) {
            rig.Frame();
            if (!panel.goRetryButton->activeInHierarchy()) continue;
            float below = panel.goTextPanel->position().y - panel.goRetryButton->position().y;
            ASSERT_NEAR(below, 205 * panel.goTextPanel->lossyScale().y, 1) << "at " << rig.e->time().time;
        }
        ASSERT_EQ(rig.message(), c.lose ? panel.failText : panel.successText);
        EXPECT_EQ(panel.goRetryButton->activeSelf(), c.lose);
        EXPECT_EQ(panel.goNotYet->activeSelf(), c.lose);
        if (c.lose) {
            EXPECT_EQ(panel.imgBadge->color, panel.lostBadgeColor);
            EXPECT_LT(panel.imgBadge->color.a, 0.8f);
            // The retry sits on screen once the message part has come up.
            auto r = panel.goRetryButton->GetComponent<platform::RectTransform>()->ScreenRect();
            EXPECT_GE(r.min.y, 0);
            EXPECT_GE(std::min(r.width(), r.height()), 48);
        } else {
            EXPECT_EQ(panel.imgBadge->color, colours);
        }
    }
}

// On wide, upright and small screens the whole lost panel is on screen and its retry button
// is big enough for a child's finger.
TEST(RaftResultPanel, TheLostPanelFitsEveryScreen) {
    struct Size {
        int w, h;
    } sizes[] = {{1280, 720}, {800, 1280}, {1080, 2400}, {1536, 2048}, {800, 480}};
    for (const Size& sz : sizes) {
        SCOPED_TRACE(std::to_string(sz.w) + "x" + std::to_string(sz.h));
        RaftRig rig("Scene3", RaftRig::DataDir(), sz.w, sz.h);
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        rig.Run(0.2);
        rig.panel().LevelFailed();
        rig.Run(4);
        for (auto* g : rig.panel().goPanel->GetComponentsInChildren<platform::Graphic>()) {
            auto r = g->object().GetComponent<platform::RectTransform>()->ScreenRect();
            EXPECT_TRUE(r.min.x >= -1 && r.min.y >= -1 && r.max.x <= sz.w + 1 && r.max.y <= sz.h + 1)
                << g->object().path() << " leaves the screen";
        }
        auto button = rig.panel().goRetryButton->GetComponent<platform::RectTransform>()->ScreenRect();
        EXPECT_GE(std::min(button.width(), button.height()), 48);
    }
}

// Opened by itself by the player, the level starts again from its file on retry, and after a
// win it offers to be played again; a fresh copy comes each time.
TEST(RaftStandalone, RetryAndPlayAgainOpenTheLevelAfresh) {
    RaftRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto* host = rig.e->AddSystem(std::make_unique<flow::StandaloneLevel>(*rig.e));
    rig.Obj("Block")->SetPosition({-6, 0.2f, 0});
    rig.Run(6.5);
    ASSERT_EQ(rig.message(), rig.panel().failText);
    platform::Scene* first = rig.e->activeScene();
    Press(rig, rig.panel().goRetryButton);
    rig.Run(0.5);
    EXPECT_EQ(host->restarts(), 1);
    EXPECT_EQ(rig.e->sceneCount(), 1u);
    ASSERT_NE(rig.e->activeScene(), first);
    EXPECT_EQ(rig.e->activeScene()->name(), "RaftStream");
    EXPECT_TRUE(rig.track().moving) << "a fresh ride";
    EXPECT_GT(rig.raft().position().x, -5);
    EXPECT_FALSE(rig.panel().goPanel->activeSelf());

    // The fresh copy's block is back off to the side: this ride is won.
    rig.Run(11);
    ASSERT_EQ(rig.message(), rig.panel().successText);
    EXPECT_EQ(rig.e->Find(flow::StandaloneLevel::kPromptTemplate), nullptr) << "the won panel comes first";
    rig.Run(4.8);
    platform::SceneObject* prompt = rig.e->Find(flow::StandaloneLevel::kPromptTemplate);
    ASSERT_NE(prompt, nullptr) << "a way on after the win";
    platform::Scene* second = rig.e->activeScene();
    Press(rig, prompt->FindChild("Card/PlayAgain"));
    rig.Run(0.5);
    EXPECT_EQ(host->restarts(), 2);
    EXPECT_NE(rig.e->activeScene(), second);
    EXPECT_EQ(rig.e->Find(flow::StandaloneLevel::kPromptTemplate), nullptr) << "the prompt went with the old copy";
    EXPECT_TRUE(rig.track().moving);
}
