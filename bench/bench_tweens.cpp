// One frame of the tween engine with 500 running tweens of every kind and curve, on a mix of
// root objects and children (world tweens on children go through the parent's transform).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace platform;

constexpr int kTweens = 500;

void BM_AdvanceOneFrame500Tweens(benchmark::State& state) {
    Engine engine;
    Scene scene(engine, "Bench");
    TweenEngine tweens;
    tweens.SetCapacity(500, 50);
    double now = 0;
    tweens.SetClock([&] { return now; });

    std::vector<SceneObject*> objects;
    for (int i = 0; i < kTweens; ++i) {
        SceneObject* o = scene.AddRoot(std::make_unique<SceneObject>("Obj"));
        if (i % 3 == 1) o->SetParent(objects.back(), false);
        o->SetLocalPosition({float(i), 1, 2});
        o->AddComponent<RectTransform>();
        o->AddComponent<Graphic>();
        objects.push_back(o);
    }
    // The clock sweeps 0..90 s over and over, so the curves are evaluated over their whole
    // range and nothing finishes.
    const float duration = 100.f;
    for (int i = 0; i < kTweens; ++i) {
        SceneObject& o = *objects[i];
        Ease ease = static_cast<Ease>(i % kEaseCount);
        switch (i % 9) {
            case 0: tweens.MoveTo(o, {5, 6, 7}, duration, ease); break;
            case 1: tweens.MoveLocalTo(o, {5, 6, 7}, duration, ease); break;
            case 2: tweens.MoveAxisTo(o, 1, 9, duration, ease, Space::World); break;
            case 3: tweens.MoveAxisTo(o, 2, 9, duration, ease, Space::Local); break;
            case 4: tweens.RotateLocalTo(o, {10, 200, 30}, duration, ease); break;
            case 5: tweens.ScaleTo(o, {2, 2, 2}, duration, ease); break;
            case 6: tweens.ScaleAxisTo(o, 0, 3, duration, ease); break;
            case 7: tweens.AnchorTo(*o.GetComponent<RectTransform>(), {40, 50}, duration, ease); break;
            case 8: tweens.FadeTo(*o.GetComponent<Graphic>(), 0, duration, ease); break;
        }
    }
    if (tweens.running() != kTweens) state.SkipWithError("tweens did not start");

    for (auto _ : state) {
        now += 1.0 / 60.0;
        if (now > 90) now = 0;
        tweens.Advance(now);
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = tweens.running();
}
BENCHMARK(BM_AdvanceOneFrame500Tweens)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
