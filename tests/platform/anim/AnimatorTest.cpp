/*
 * Plays small controllers on a tiny object tree and reads the result off the animated objects.
 * AnimRig parses the controller, hands it to an animator on the root and advances whole frames; a
 * test sets parameters or calls Play in between and then checks the state, its time and the leg's
 * x. The clips hold the leg at distinct positions, so x alone tells which state is posing it or
 * how far a slide or blend has come. In the frame that enters a state its time is still 0, which
 * the frame counts allow for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/AnimController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

constexpr float kFrame = 1.f / 60;

// A character: an animator on "Scout" with a leg below it, and a controller read from text.
struct AnimRig {
    Engine engine;
    SceneObject* root;
    SceneObject* leg;
    // The animator is given a plain pointer to this, so the rig must stay alive for as long as
    // frames run.
    std::unique_ptr<AnimController> controller = std::make_unique<AnimController>();
    Animator* animator;
    explicit AnimRig(const std::string& json) {
        engine.CreateScene("Test");
        root = engine.CreateObject("Scout");
        // The leg sits two levels down, so a curve reaches it by the path "Hips/Leg", counted from
        // the animator's object and not naming it.
        leg = engine.CreateObject("Leg", engine.CreateObject("Hips", root));
        std::string err;
        // The last two arguments make bad JSON throw and let the text contain comments.
        bool ok = AnimController::Parse(nlohmann::json::parse(json, nullptr, true, true), "test", engine.assets(),
                                        *controller, err);
        EXPECT_TRUE(ok) << err;
        animator = root->AddComponent<Animator>();
        animator->controller = controller.get();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    float legX() const { return leg->localPosition().x; }
};

// Idle holds the leg at x 0, Run at x 10, Jump slides it from 0 to 3 over 0.5 s once.
const char* kRunner = R"({
  "parameters": {"isRunning": false, "isJump": false},
  "states": [
    {"name": "Idle", "loop": true, "clip": {"curves": [{"path": "Hips/Leg", "property": "position", "keys": [[0, [0, 0, 0]]]}]}},
    {"name": "Run", "loop": true, "clip": {"curves": [{"path": "Hips/Leg", "property": "position", "keys": [[0, [10, 0, 0]], [1, [10, 0, 0]]]}]}},
    {"name": "Jump", "clip": {"curves": [{"path": "Hips/Leg", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [3, 0, 0]]]}]}}
  ],
  "transitions": [
    {"from": "any", "to": "Jump", "conditions": [{"param": "isJump", "value": true}]},
    {"from": "Idle", "to": "Run", "conditions": [{"param": "isRunning", "value": true}]},
    {"from": "Run", "to": "Idle", "conditions": [{"param": "isRunning", "value": false}]},
    {"from": "Jump", "to": "Idle", "conditions": [{"param": "isJump", "value": false}], "exitTime": 1}
  ]
})";

// One row of a script: set a parameter, run some frames, check the state. Rows build on each
// other, since parameters keep their values from row to row.
struct Step {
    const char* param;  // null: no change this step
    bool value;
    int frames;
    const char* state;  // expected afterwards
    // Negative means the time is not checked for this row.
    float stateTime = -1;  // seconds in that state, when checked
};

TEST(Animator, TransitionsFollowTheBoolParameters) {
    AnimRig rig(kRunner);
    // Jump lasts 0.5 seconds, or 30 frames. After 10 frames and 10 more it stands at 20, so
    // clearing isJump does not end it yet; the next 30 frames pass the end and lead to Idle. In
    // the last row both parameters are true and the any-state transition wins.
    const Step steps[] = {
        {nullptr, false, 1, "Idle"},        // the default state plays from the first frame
        {"isRunning", true, 1, "Run"},
        {"isRunning", true, 30, "Run"},
        {"isRunning", false, 1, "Idle"},
        {"isJump", true, 1, "Jump"},
        {"isJump", true, 10, "Jump", 10 * kFrame},  // any-state transitions do not restart their own target
        {"isJump", false, 10, "Jump"},      // held until the clip has played out
        {nullptr, false, 30, "Idle"},
        {"isRunning", true, 1, "Run"},
        {"isJump", true, 1, "Jump"},        // from any state, over Run's own
    };
    int i = 0;
    for (const Step& s : steps) {
        if (s.param) rig.animator->SetBool(s.param, s.value);
        rig.Frames(s.frames);
        EXPECT_EQ(rig.animator->currentState(), s.state) << "step " << i;
        if (s.stateTime >= 0) {
            EXPECT_NEAR(rig.animator->stateTime(), s.stateTime, 1e-4f) << "step " << i;
        }
        ++i;
    }
    // Taking a transition does not use up its parameter: both are still true, unlike a trigger
    // that resets itself.
    EXPECT_TRUE(rig.animator->GetBool("isJump"));
    EXPECT_TRUE(rig.animator->GetBool("isRunning"));
}

TEST(Animator, PlayGoesAtOnceAndRestartsTheStateItIsIn) {
    AnimRig rig(kRunner);
    rig.Frames(2);
    rig.animator->Play("Jump");
    EXPECT_EQ(rig.animator->currentState(), "Jump");
    // Read without running a frame, so Play must apply the new state's pose itself.
    EXPECT_FLOAT_EQ(rig.legX(), 0);
    rig.Frames(15);  // a quarter second into the slide
    // Fifteen frames are 0.25 of the slide's 0.5 seconds, so the leg is halfway to 3.
    EXPECT_NEAR(rig.legX(), 1.5f, 0.07f);
    rig.animator->Play("Jump");
    EXPECT_FLOAT_EQ(rig.animator->stateTime(), 0);
    EXPECT_FLOAT_EQ(rig.legX(), 0) << "started again from its first key";

    LogCapture log(rig.engine.log());
    // Unknown names are logged, one line each with the object's name, and leave the playing state
    // alone.
    rig.animator->Play("Fly");
    rig.animator->SetBool("isFlying", true);
    EXPECT_EQ(rig.animator->currentState(), "Jump");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("\"Scout\""), std::string::npos);
    EXPECT_NE(log.lines()[0].find("Play(\"Fly\")"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("SetBool(\"isFlying\")"), std::string::npos);
}

TEST(Animator, ADisabledAnimatorKeepsThePoseAndOneWithoutAvatarMovesNothing) {
    for (bool clearAvatar : {false, true}) {
        AnimRig rig(kRunner);
        rig.animator->SetBool("isRunning", true);
        rig.Frames(3);
        ASSERT_FLOAT_EQ(rig.legX(), 10);
        if (clearAvatar) rig.animator->ClearAvatar();
        else rig.animator->SetEnabled(false);
        // 4 is a position no clip produces, so finding it after ten frames proves that nothing
        // wrote to the leg.
        rig.leg->SetLocalPosition({4, 0, 0});  // physics would move a limp limb
        // Gives the state machine a reason to leave Run, which is what tells the two cases apart
        // below.
        rig.animator->SetBool("isRunning", false);
        rig.Frames(10);
        EXPECT_FLOAT_EQ(rig.legX(), 4) << (clearAvatar ? "no avatar" : "disabled");
        // Without an avatar the machine still runs; a disabled one stands still.
        EXPECT_EQ(rig.animator->currentState(), clearAvatar ? "Idle" : "Run");
        EXPECT_EQ(rig.animator->hasAvatar(), !clearAvatar);
    }
}

TEST(Animator, BecomingActiveStartsOverInTheDefaultState) {
    AnimRig rig(kRunner);
    rig.animator->Play("Run");
    rig.Frames(5);
    rig.root->SetActive(false);
    rig.Frames(2);
    rig.root->SetActive(true);
    rig.Frames(1);
    EXPECT_EQ(rig.animator->currentState(), "Idle");
    EXPECT_FLOAT_EQ(rig.legX(), 0);
}

TEST(Animator, ABlendCrossFadesFromThePoseItLeaves) {
    // Both clips hold still, at 0 and at 10, so the leg's x is ten times the weight of the blend.
    AnimRig rig(R"({
      "parameters": {"go": false},
      "states": [
        {"name": "A", "loop": true, "clip": {"curves": [{"path": "Hips/Leg", "property": "position", "keys": [[0, [0, 0, 0]]]}]}},
        {"name": "B", "loop": true, "clip": {"curves": [{"path": "Hips/Leg", "property": "position", "keys": [[0, [10, 0, 0]]]}]}}
      ],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "go", "value": true}], "blend": 0.5}]
    })");
    rig.Frames(1);
    rig.animator->SetBool("go", true);
    rig.Frames(1);  // the transition is taken; the blend begins
    EXPECT_NEAR(rig.legX(), 0, 1e-4f);
    rig.Frames(15);
    // Fifteen frames are 0.25 of the 0.5 second blend, hence half of 10. The 16 frames that follow
    // bring it to 31, one past the end, so B alone sets the pose.
    EXPECT_NEAR(rig.legX(), 5, 0.05f);
    EXPECT_TRUE(rig.animator->inTransition());
    rig.Frames(16);
    EXPECT_FLOAT_EQ(rig.legX(), 10);
}

TEST(Animator, AnimatesAnInterfaceElementsAnchoredPositionAndAlpha) {
    AnimRig rig(R"({
      "states": [{"name": "Expand", "clip": {"curves": [
        {"path": "", "property": "anchoredPosition", "keys": [[0, [0, -800]], [0.5, [0, 0]]]},
        {"path": "", "property": "alpha", "keys": [[0, 0], [0.5, 1]]},
        {"path": "", "property": "scale", "keys": [[0, [0, 0, 1]], [0.5, [1, 1, 1]]]}]}}]
    })");
    auto* rect = rig.root->AddComponent<RectTransform>();
    auto* image = rig.root->AddComponent<Graphic>();
    image->color.a = 0.3f;
    // The animator binds its curves when the controller is set; this one is set again.
    auto* overlay = rig.engine.CreateObject("Overlay");
    auto* overlayRect = overlay->AddComponent<RectTransform>();
    auto* overlayImage = overlay->AddComponent<Graphic>();
    // Added after the rect and the graphic, so both exist by the time the controller is set and
    // the curves look for them.
    auto* anim = overlay->AddComponent<Animator>();
    anim->controller = rig.controller.get();
    (void)rect;
    (void)image;
    rig.Frames(16);  // 0.25 s played after the first frame
    // A quarter second is half of each curve: -800 has come up to -400, and alpha and scale have
    // reached 0.5.
    EXPECT_NEAR(overlayRect->GetAnchoredPosition().y, -400, 15);
    EXPECT_NEAR(overlayImage->color.a, 0.5f, 0.02f);
    EXPECT_NEAR(overlay->localScale().x, 0.5f, 0.02f);
    // Takes the clip to 0.75 seconds, beyond its last keys at 0.5. It does not loop, so it must
    // hold the final values rather than begin again.
    rig.Frames(30);
    EXPECT_FLOAT_EQ(overlayRect->GetAnchoredPosition().y, 0);
    EXPECT_FLOAT_EQ(overlayImage->color.a, 1);
}

}  // namespace
}  // namespace platform
