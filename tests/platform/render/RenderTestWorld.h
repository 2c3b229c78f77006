#pragma once
// A small world for the renderer's tests: an engine over a temporary asset folder with the
// game's component types, and (when the machine can) an off-screen GL surface to draw into.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Registration.h"
#include "platform/core/Engine.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Renderer.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace rendertest {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

class RenderTestWorld {
public:
    explicit RenderTestWorld(int width = 160, int height = 120, uint64_t seed = 1) {
        static int counter = 0;
        dir = fs::temp_directory_path() / ("bt-render-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir / "scenes");
        for (const char* sub : {"recipes", "pictures", "materials"}) fs::create_directories(dir / sub);
        platform::EngineConfig cfg;
        cfg.assetsDir = dir;
        cfg.width = width;
        cfg.height = height;
        cfg.seed = seed;
        engine = std::make_unique<platform::Engine>(cfg);
        engine->log().SetEcho(false);
        platform::RegisterComponents(engine->registry());
        platform::InstallRenderAssets(engine->assets());
    }
    ~RenderTestWorld() {
        renderer = nullptr;
        engine.reset();
        surface.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    // Loads a scene document; answers the load's error, empty when it loaded.
    std::string Load(const std::string& sceneJson, const std::string& name = "Test") {
        Write("scenes/" + name + ".json", sceneJson);
        auto load = engine->LoadSceneAdditive(name);
        engine->Frame(1 / 60.f);
        if (!load->done()) return "the load did not finish";
        if (load->failed()) return load->error();
        engine->SetActiveScene(load->scene());
        return "";
    }

    // Makes the GL surface and the renderer; false (with the reason) where GL is missing.
    bool OpenGl(std::string& why) {
        surface = platform::OffscreenSurface::Create(engine->screen().width, engine->screen().height, 0, why);
        if (!surface) return false;
        renderer = engine->AddSystem(std::make_unique<platform::Renderer>(*engine));
        if (!renderer->ready()) {
            why = renderer->error();
            return false;
        }
        return true;
    }

    void Draw() {
        surface->MakeCurrent();
        surface->BindForDrawing();
        engine->Render();
        surface->Read(pixels);
    }

    // The drawn pixel at (x, y), origin bottom left.
    Rgb At(int x, int y) const {
        const int w = surface->width();
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb At(platform::Vec3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }

    fs::path dir;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::OffscreenSurface> surface;
    platform::Renderer* renderer = nullptr;
    std::vector<uint8_t> pixels;
};

#define OPEN_GL_OR_SKIP(world)                                              \
    do {                                                                    \
        std::string why_;                                                   \
        if (!(world).OpenGl(why_)) GTEST_SKIP() << "no GL here: " << why_;  \
    } while (0)

}  // namespace rendertest
