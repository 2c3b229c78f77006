// Sound: mixing one 10 ms buffer (441 frames) with 16 voices, target under 50 us; and what the
// sounds cost at start-up: the map's first sounds (target under 5 ms of the start-up) and every
// recipe, with the memory their samples take.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/Player.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicLoop.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Engine.h"

using namespace platform;

namespace {

void BM_MixTenMillisecondsSixteenVoices(benchmark::State& state) {
    EngineConfig cfg;
    cfg.assetsDir = app::DefaultAssetsDir();
    Engine e(cfg);
    e.log().SetEcho(false);
    AudioSystem audio(e);
    const char* names[] = {"water", "fire_crackle", "travel", "crash"};
    Mixer& m = audio.mixer();
    // Looping, at pitches off 1, so every voice interpolates and none ends during the run.
    for (int i = 0; i < 16; ++i)
        m.Play(*audio.Clip(names[i % 4]), Mixer::Channel::Effects, 0.2f, 0.9f + 0.013f * static_cast<float>(i),
               static_cast<float>(i % 3) - 1.f, true);
    std::vector<float> out(2 * 441);
    for (auto _ : state) {
        m.Mix(out.data(), 441);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = m.ActiveVoices();
}
BENCHMARK(BM_MixTenMillisecondsSixteenVoices)->Unit(benchmark::kMicrosecond);

// The sound system made and the sounds the map plays first synthesised: its music, the
// panel's drop and the button tick (the rest are made when first played).
void BM_MapStartSounds(benchmark::State& state) {
    EngineConfig cfg;
    cfg.assetsDir = app::DefaultAssetsDir();
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        state.ResumeTiming();
        auto* audio = e->AddSystem(std::make_unique<AudioSystem>(*e));
        // Clips synthesise when first played; here they are made at once, as a sound card's
        // mixer has them made.
        audio->Music("music_map")->Prepare();
        audio->Clip("panel")->data();
        audio->Clip("button")->data();
        bytes = audio->bytes();
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MapStartSounds)->Unit(benchmark::kMillisecond);

// Every recipe in assets/sounds synthesised at once, and the memory all of them hold.
void BM_EverySound(benchmark::State& state) {
    EngineConfig cfg;
    cfg.assetsDir = app::DefaultAssetsDir();
    size_t bytes = 0;
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        state.ResumeTiming();
        auto* audio = e->AddSystem(std::make_unique<AudioSystem>(*e));
        std::string error;
        count = audio->Preload(error);
        if (count < 0) state.SkipWithError(error.c_str());
        // Preload fills the asset library; ask through the system so its count includes them.
        for (const char* n : {"music_map", "music_level"})
            if (const MusicLoop* m = audio->Music(n)) m->Prepare();
        for (const char* n : {"button", "travel", "badge", "panel", "win", "lose", "water", "steer", "crash", "drop_accepted",
                              "drop_rejected", "swipe", "fire_crackle", "arrow_release", "arrow_hit", "jump", "landing"})
            if (const SoundClip* c = audio->Clip(n)) c->data();
        bytes = audio->bytes();
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["sounds"] = count;
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EverySound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
