// The interface's per-frame work on a typical screen: a rounded panel with a shadow, labels at
// several sizes (one rich), a picture, a button with an outlined label, a faded group and a
// tray of twelve draggable items; plus the text work when a label changes every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPicture.h"

namespace {

using namespace platform;

struct Picture64 : UiPicture {
    CpuTexture tex;
    Picture64() {
        tex.width = tex.height = 64;
        tex.rgba.assign(64 * 64 * 4, 200);
    }
    const CpuTexture* texture() const override { return &tex; }
};

struct Screen {
    std::unique_ptr<Engine> engine;
    InterfaceSystem* ui = nullptr;
    SceneObject* root = nullptr;
    Text* counter = nullptr;
    Picture64 picture;

    SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
        SceneObject* o = engine->CreateObject(name, parent ? parent : root);
        auto* r = o->AddComponent<RectTransform>();
        r->sizeDelta = size;
        r->SetAnchoredPosition(pos);
        return o;
    }
    Text* Label(SceneObject* parent, Vec2 pos, Vec2 size, const std::string& text, float fontSize) {
        auto* t = Element("Label", parent, pos, size)->AddComponent<Text>();
        t->text = text;
        t->fontSize = fontSize;
        return t;
    }

    Screen() {
        EngineConfig cfg;
        cfg.width = 1280;
        cfg.height = 720;
        engine = std::make_unique<Engine>(cfg);
        engine->log().SetEcho(false);
        ui = engine->AddSystem(std::make_unique<InterfaceSystem>(*engine));
        engine->CreateScene("Bench");
        root = engine->CreateObject("Canvas");
        root->AddComponent<Canvas>();
        SceneObject* panel = Element("Panel", nullptr, {0, 100}, {1300, 760});
        auto* img = panel->AddComponent<Image>();
        img->cornerRadius = 40;
        img->borderWidth = 6;
        img->shadowColor = {0, 0, 0, 0.3f};
        Label(panel, {0, 300}, {1200, 110}, "Wilderness Survival", 96);
        Label(panel, {0, 190}, {1200, 60}, "Build the fire and swipe to start it", 44);
        Text* rich = Label(panel, {0, 100}, {1200, 60}, "<b>Rich</b> <color=#e0552b>colour</color> and <size=60>size</size>", 40);
        rich->rich = true;
        counter = Label(panel, {0, 20}, {1200, 60}, "Score 0", 40);
        Element("Badge", panel, {-450, -200}, {220, 220})->AddComponent<Image>()->picture = &picture;
        SceneObject* button = Element("Play", panel, {350, -250}, {380, 130});
        button->AddComponent<Image>()->cornerRadius = 65;
        button->AddComponent<Button>();
        Label(button, {0, 0}, {380, 130}, "PLAY", 64)->outlineWidth = 4;
        SceneObject* group = Element("Faded", panel, {0, -150}, {400, 100});
        group->AddComponent<CanvasGroup>()->alpha = 0.5f;
        group->AddComponent<Image>()->cornerRadius = 30;
        SceneObject* tray = Element("Tray", nullptr, {0, -420}, {1800, 200});
        tray->AddComponent<Image>()->cornerRadius = 30;
        for (int i = 0; i < 12; ++i) {
            SceneObject* item = Element("Item", tray, {-825.f + i * 150, 0}, {130, 130});
            item->AddComponent<CanvasGroup>();
            item->AddComponent<Image>()->cornerRadius = 20;
            Label(item, {0, 0}, {130, 130}, std::to_string(i + 1), 48);
        }
        engine->Frame(1.f / 60.f);
    }
};

// The draw list of a screen whose labels are already laid out: what every frame costs.
void BM_BuildDrawListTypicalScreen(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.ui->BuildDrawList();
        benchmark::DoNotOptimize(s.ui->drawList().vertices.data());
    }
    state.counters["batches"] = double(s.ui->drawList().batches.size());
    state.counters["vertices"] = double(s.ui->drawList().vertices.size());
}
BENCHMARK(BM_BuildDrawListTypicalScreen);

// Layout of every element and a pointer hit test, as the frame does before the updates.
void BM_LayoutAndRaycast(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.ui->Layout();
        benchmark::DoNotOptimize(s.ui->Raycast({640, 100}));
    }
}
BENCHMARK(BM_LayoutAndRaycast);

// A score label that changes every frame: layout again, then the draw list.
void BM_DrawListWithAChangingLabel(benchmark::State& state) {
    Screen s;
    int n = 0;
    for (auto _ : state) {
        s.counter->text = "Score " + std::to_string(n++ % 1000);
        s.ui->BuildDrawList();
        benchmark::DoNotOptimize(s.ui->drawList().vertices.data());
    }
}
BENCHMARK(BM_DrawListWithAChangingLabel);

// Laying out a label with best fit whose text changes every time: a text too long for its box
// is laid out once at its size and then about a dozen times to find the size that fits.
void BM_BestFitLayoutOfAChangingText(benchmark::State& state) {
    const bool tooLong = state.range(0) != 0;
    Text t;
    t.fontSize = 56;
    t.bestFit = true;
    t.minFontSize = 30;
    t.wrap = false;
    int n = 0;
    for (auto _ : state) {
        t.text = (tooLong ? "Swipe left and right to navigate through the rapids " : "Rapids ") + std::to_string(n++ % 1000);
        benchmark::DoNotOptimize(t.Layout({900, 90}, 0.667f).glyphs.data());
    }
}
BENCHMARK(BM_BestFitLayoutOfAChangingText)->Arg(0)->Arg(1);

void BM_ParseRichText(benchmark::State& state) {
    const std::string text =
        "<b>Rich</b> text with <color=#e0552b>colour</color>, <color=green><b>nested bold</b></color>, "
        "<size=52>big</size> and <wink> tags left as written";
    for (auto _ : state) benchmark::DoNotOptimize(RichText::Parse(text));
}
BENCHMARK(BM_ParseRichText);

}  // namespace

BENCHMARK_MAIN();
