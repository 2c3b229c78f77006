// A frame of each fire level opened by itself, logic only (headless, no renderer), at its
// busiest: a piece carried over the fire place while every fire and smoke effect of the level
// burns. Target: a median under 0.1 ms.
#include <initializer_list>
#include <string>

#include "LevelBench.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {

class FireLevel : public LevelBench {
public:
    explicit FireLevel(const std::string& scene) : ok(Open(scene)) {}
    // Switches the effects on, picks up a tray piece and carries it over the zone; the
    // particles fill up for two seconds.
    bool Busy(std::initializer_list<const char*> effects, const std::string& piece) {
        if (!ok) return false;
        for (const char* path : effects) {
            SceneObject* o = Obj(path);
            if (!o) return false;
            o->SetActive(true);
        }
        SceneObject* item = Obj("Build/Tray/" + piece);
        SceneObject* zone = Obj("Build/DropZone");
        if (!item || !zone) return false;
        Vec2 from = item->GetComponent<RectTransform>()->ScreenRect().center();
        to = zone->GetComponent<RectTransform>()->ScreenRect().center();
        e->input().FingerDown(0, from);
        Frame();
        for (int i = 1; i <= 10; ++i) {
            e->input().FingerMove(0, from + (to - from) * (i / 10.f));
            Frame();
        }
        for (int i = 0; i < 120; ++i) Wiggle();
        return true;
    }
    // One frame of the carried piece circling a little over the zone.
    void Wiggle() {
        step = (step + 1) % 8;
        e->input().FingerMove(0, to + Vec2{step < 4 ? 6.f : -6.f, 0});
        Frame();
    }

    bool ok = false;
    Vec2 to;
    int step = 0;
};

void BM_SurvivalFrameDragWithFireAndSmoke(benchmark::State& state) {
    FireLevel level("Scene1");
    if (!level.Busy({"FirePlace/Smoke", "FirePlace/Fire", "FirePlace/FailFire", "FirePlace/FailSmoke", "Camp/BurntTent"},
                    "Tinder")) {
        state.SkipWithError("Scene1 is not as expected");
        return;
    }
    for (auto _ : state) level.Wiggle();
}
BENCHMARK(BM_SurvivalFrameDragWithFireAndSmoke)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_CookingFrameDragWithFireAndSmoke(benchmark::State& state) {
    FireLevel level("Scene2");
    if (!level.Busy({"FirePlace/Smoke", "FirePlace/Fire"}, "Tinder")) {
        state.SkipWithError("Scene2 is not as expected");
        return;
    }
    for (auto _ : state) level.Wiggle();
}
BENCHMARK(BM_CookingFrameDragWithFireAndSmoke)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
