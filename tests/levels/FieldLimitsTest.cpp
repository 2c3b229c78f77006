#include <gtest/gtest.h>

#include <regex>

#include "app/Registration.h"
#include "platform/render/RenderTestWorld.h"

namespace {

// The renderer's small world knows the engine's types; these tests need the game's too.
struct GameWorld : rendertest::RenderTestWorld {
    GameWorld() {
        app::RegisterGameComponents(engine->registry());
    }
};

}  // namespace

// A duration or speed far beyond anything a level needs makes a ride that never ends, a hint
// that never moves or an emitter that never stops: each is refused when the scene loads.
TEST(FieldLimits, HugeOrTinyDurationsAndSpeedsAreRefusedNamingTheField) {
    struct Case {
        const char* component;  // the component entry of object "Thing"
        const char* type;
        const char* field;
        const char* limit;      // the part of the message that states the limit
    } cases[] = {
        {R"({"type": "MoveTrack", "speedSeconds": 1e30})", "MoveTrack", "speedSeconds", "at most 600"},
        {R"({"type": "MoveTrackMulti", "movePositionTimes": [4, 1e9]})", "MoveTrackMulti", "movePositionTimes", "at most 600"},
        {R"({"type": "Roasting", "cookSeconds": 86400})", "Roasting", "cookSeconds", "at most 600"},
        {R"({"type": "RiverCurrent", "speed": 1e6})", "RiverCurrent", "speed", "at most 100"},
        {R"({"type": "RiverCurrent", "period": 1e9})", "RiverCurrent", "period", "at most 1000"},
        {R"({"type": "SteerHint", "startDelay": 1e9})", "SteerHint", "startDelay", "at most 30"},
        {R"({"type": "SpinnerY", "SpinSpeed": -1e7})", "SpinnerY", "SpinSpeed", "at least -3600"},
        {R"({"type": "HintSway", "period": 1e5})", "HintSway", "period", "at most 60"},
        {R"({"type": "PullHintBob", "period": 1e5})", "PullHintBob", "period", "at most 60"},
        {R"({"type": "StackingPlayerAnimation", "moveSpeed": 1e-9})", "StackingPlayerAnimation", "moveSpeed", "at least 0.001"},
        {R"({"type": "StackingPlayerAnimation", "jumpSpeed": 50})", "StackingPlayerAnimation", "jumpSpeed", "at most 10"},
        {R"({"type": "ParticleEffect", "duration": 1e-9})", "ParticleEffect", "duration", "at least 0.05"},
        {R"({"type": "ParticleEffect", "emissionRate": 1e30})", "ParticleEffect", "emissionRate", "at most 10000"},
        {R"({"type": "ParticleEffect", "lifetime": [1, 1e9]})", "ParticleEffect", "lifetime", "at most 600"},
        {R"({"type": "TrailEffect", "time": 1e9})", "TrailEffect", "time", "at most 60"},
        {R"({"type": "Animator", "speed": 1e9})", "Animator", "speed", "at most 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        GameWorld w;
        std::string err = w.Load(std::string(R"({"objects": [ {"name": "Thing", "components": [ )") + c.component + "]} ]}");
        ASSERT_FALSE(err.empty());
        std::string field = std::string("field \"") + c.field + "\"";
        for (std::string part : {std::string("Test.json"), std::string("\"Thing\""), std::string(c.type), field,
                                 std::string("out of range"), std::string(c.limit)})
            EXPECT_NE(err.find(part), std::string::npos) << err << "\n  lacks: " << part;
    }
}

// Guards the next component too: a number field named like a time or a speed needs an upper
// limit, or a typo of a few zeros in a scene file stalls the game.
TEST(FieldLimits, EveryTimeOrSpeedFieldHasAnUpperLimit) {
    GameWorld w;
    const std::regex timeOrSpeed("(second|time|duration|delay|period|speed|rate)", std::regex::icase);
    const std::regex numeric("(number|integer|vector2)$");
    auto& reg = w.engine->registry();
    for (const std::string& name : reg.Names()) {
        const platform::ComponentType* t = reg.Find(name);
        for (const platform::FieldInfo& f : t->fields) {
            if (!std::regex_search(f.name, timeOrSpeed) || !std::regex_search(f.label, numeric)) continue;
            EXPECT_TRUE(f.max.has_value()) << name << "." << f.name << " (" << f.label << ") has no upper limit";
        }
    }
}
