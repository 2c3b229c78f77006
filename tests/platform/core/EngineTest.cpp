#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"

// The engine by itself: this program links core only, so the engine has no scene-file reader,
// registry or tweens, and the frame loop must stand without them.
using namespace platform;

namespace {

using Lines = std::vector<std::string>;

struct LoggingSystem : EngineSystem {
    Lines* log = nullptr;
    explicit LoggingSystem(Lines* l) : log(l) {}
    void BeforeFixedSteps() override { log->push_back("sys:before-fixed"); }
    void FixedStep(float) override { log->push_back("sys:fixed"); }
    void BeforeUpdate() override { log->push_back("sys:before-update"); }
    void AfterFrame() override { log->push_back("sys:after-frame"); }
    void ComponentRemoved(Component*) override { log->push_back("sys:removed"); }
};

struct Stepper : Component {
    Lines* log = nullptr;
    bool destroySelfInUpdate = false;
    void Say(const std::string& what) {
        if (log) log->push_back(what);
    }
    void OnEnable() override { Say("enable"); }
    void Start() override { Say("start"); }
    void FixedUpdate() override { Say(engine().time().inFixedStep ? "fixed" : "fixed outside a step"); }
    void Update() override {
        Say("update");
        if (destroySelfInUpdate) engine().Destroy(&object());
    }
    void OnDisable() override { Say("disable"); }
    void OnDestroy() override { Say("destroy"); }
};

struct Rig {
    Lines log;
    Engine e;
    Stepper* s = nullptr;
    Rig() {
        e.AddSystem(std::make_unique<LoggingSystem>(&log));
        e.CreateScene("S");
        s = e.CreateObject("O")->AddComponent<Stepper>();
        s->log = &log;
    }
};

}  // namespace

TEST(EngineFrame, OneFrameRunsStartsFixedStepsUpdatesSystemsAndDestroysInThatOrder) {
    Rig r;
    r.e.Frame(1 / 60.f);  // less than a fixed step: none yet
    r.s->destroySelfInUpdate = true;
    r.e.Frame(0.04f);  // 1/60 + 0.04 holds two steps of 0.02
    Lines want = {"start", "sys:before-fixed", "sys:before-update", "update", "sys:after-frame",
                "sys:before-fixed", "fixed", "sys:fixed", "fixed", "sys:fixed", "sys:before-update", "update",
                "sys:after-frame", "disable", "destroy", "sys:removed"};
    EXPECT_EQ(r.log, want);
    EXPECT_EQ(r.e.Find("O"), nullptr);
    EXPECT_EQ(r.e.time().frameCount, 2u);
}

TEST(EngineFrame, StartRunsOnceHoweverOftenAComponentIsEnabled) {
    Rig r;
    r.s->SetEnabled(false);  // awake and enabled already: this disables it before its first frame
    r.e.Frame(1 / 60.f);
    r.s->SetEnabled(true);
    r.e.Frame(1 / 60.f);
    r.s->SetEnabled(false);
    r.s->SetEnabled(true);
    r.e.Frame(1 / 60.f);
    Lines hooks;
    for (const std::string& l : r.log)
        if (l != "fixed" && l.rfind("sys:", 0) != 0) hooks.push_back(l);
    Lines want = {"disable", "enable", "start", "update", "disable", "enable", "update"};
    EXPECT_EQ(hooks, want);
}

TEST(EngineFrame, WithoutSceneFilesLoadsAndTemplatesFailWithAMessage) {
    EngineConfig cfg;
    cfg.assetsDir = BADGETRAIL_ASSETS;  // the shipped scenes are there; only the reader is missing
    Engine e(cfg);
    e.log().SetEcho(false);
    auto load = e.LoadSceneAdditive("Map");
    e.Frame(1 / 60.f);
    ASSERT_TRUE(load->done());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(load->error(), "cannot load scene \"Map\": this engine reads no scene files");
    EXPECT_EQ(e.sceneCount(), 0u);
}

namespace {

// Says its name each frame; may destroy another object's component or start a new one.
struct Named : Component {
    Lines* log = nullptr;
    std::string name;
    SceneObject* destroyInUpdate = nullptr;
    void Update() override {
        log->push_back(name);
        if (destroyInUpdate) {
            engine().Destroy(destroyInUpdate);
            destroyInUpdate = nullptr;
        }
    }
};
struct Quiet : Component {};  // no Update or FixedUpdate of its own

}  // namespace

// The frame visits only components with an Update, in the order they were made, through
// destroys, additions and types without the hook.
TEST(EngineFrame, UpdatesKeepCreationOrderThroughDestroysAndQuietComponents) {
    Lines log;
    Engine e;
    e.CreateScene("S");
    auto make = [&](const std::string& n) {
        SceneObject* o = e.CreateObject(n);
        o->AddComponent<Quiet>();
        auto* c = o->AddComponent<Named>();
        c->log = &log;
        c->name = n;
        return c;
    };
    Named* a = make("a");
    make("b");
    Named* c = make("c");
    e.Frame(1 / 60.f);
    a->destroyInUpdate = &c->object();  // c still updates this frame: it goes at the frame's end
    e.Frame(1 / 60.f);
    make("d");
    e.Frame(1 / 60.f);
    e.Frame(1 / 60.f);
    Lines want = {"a", "b", "c", "a", "b", "c", "a", "b", "d", "a", "b", "d"};
    EXPECT_EQ(log, want);
}
