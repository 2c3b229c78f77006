#include "app/RenderFrontEnd.h"

#include <memory>

#include "app/FrontEnd.h"
#include "app/Player.h"
#include "platform/core/Engine.h"
#include "platform/render/AntialiasChoice.h"
#include "platform/render/Camera.h"
#include "platform/window/GameWindow.h"
#include "platform/render/Gl.h"
#ifndef __EMSCRIPTEN__
#include "platform/render/OffscreenSurface.h"
#endif
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"

namespace app {

namespace {

platform::Renderer* AddRenderer(platform::Engine& e, bool desktopGl) {
    auto* r = e.AddSystem(std::make_unique<platform::Renderer>(e, desktopGl));
    int smoothing = platform::AntialiasChoice::SmoothingForced();
    if (smoothing >= 0) r->SetEdgeSmoothing(smoothing ? platform::Renderer::EdgeSmoothing::On : platform::Renderer::EdgeSmoothing::Off);
    return r;
}

#ifndef __EMSCRIPTEN__
// Screenshots without a display: frames are drawn only when a picture is taken.
class OffscreenFrontEnd : public FrontEnd {
public:
    OffscreenFrontEnd(platform::Engine& e, std::unique_ptr<platform::OffscreenSurface> s) : engine_(e), surface_(std::move(s)) {
        engine_.screen().width = surface_->width();
        engine_.screen().height = surface_->height();
        AddRenderer(engine_, false);
        engine_.log().Line("off-screen rendering: " + surface_->description());
    }
    bool PumpEvents(platform::Input&) override { return true; }
    void Present(platform::Engine&) override {}
    double WallSeconds() override { return 0; }
    bool WriteScreenshot(const std::string& file, std::string& error) override {
        surface_->MakeCurrent();
        surface_->BindForDrawing();
        engine_.Render();
        std::vector<uint8_t> px;
        surface_->Read(px);
        return platform::PngFile::Write(file, surface_->width(), surface_->height(), px, error);
    }
    bool Resize(int width, int height, std::string& error) override {
        surface_->MakeCurrent();
        if (!surface_->Resize(width, height, error)) return false;
        engine_.screen().width = surface_->width();
        engine_.screen().height = surface_->height();
        return true;
    }

private:
    platform::Engine& engine_;
    std::unique_ptr<platform::OffscreenSurface> surface_;
};

#endif

class WindowFrontEnd : public FrontEnd {
public:
    WindowFrontEnd(platform::Engine& e, std::unique_ptr<platform::GameWindow> w) : engine_(e), window_(std::move(w)) {
        engine_.screen().width = window_->drawableWidth();
        engine_.screen().height = window_->drawableHeight();
        renderer_ = AddRenderer(engine_, window_->desktopGl());
        engine_.log().Line("window: " + window_->description());
    }
    bool PumpEvents(platform::Input& input) override { return window_->PumpEvents(input, engine_.screen()); }
    void Present(platform::Engine&) override {
        Draw();
        window_->Swap();
    }
    double WallSeconds() override { return window_->Seconds(); }
    bool paused() const override { return window_->paused(); }
    bool WriteScreenshot(const std::string& file, std::string& error) override {
        Draw();
        std::vector<uint8_t> px;
        platform::Renderer::ReadPixels(window_->drawableWidth(), window_->drawableHeight(), px);
        return platform::PngFile::Write(file, window_->drawableWidth(), window_->drawableHeight(), px, error);
    }
    bool Resize(int, int, std::string& error) override {
        error = "a window keeps the size its player gives it; resize runs headless";
        return false;
    }

private:
    void Draw() {
        window_->MakeCurrent();
        if (window_->TakeContextRestored()) renderer_->ContextRestored();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        engine_.Render();
    }
    platform::Engine& engine_;
    std::unique_ptr<platform::GameWindow> window_;
    platform::Renderer* renderer_ = nullptr;
};

}  // namespace

void InstallRenderFrontEnd() {
    if (!Player::frontEndFactory()) {
        Player::frontEndFactory() = [](platform::Engine& e, const Options& o, std::string& error) -> std::unique_ptr<FrontEnd> {
            if (o.headless) {
#ifdef __EMSCRIPTEN__
                error = "the browser build has no off-screen rendering";
                return nullptr;
#else
                auto s = platform::OffscreenSurface::Create(o.width, o.height, platform::AntialiasChoice::Forced(), error);
                if (!s) return nullptr;
                return std::make_unique<OffscreenFrontEnd>(e, std::move(s));
#endif
            }
            platform::GameWindow::Options wo;
            wo.width = o.width;
            wo.height = o.height;
            wo.fullscreen = o.fullscreen;
            wo.samples = platform::AntialiasChoice::Forced();
            auto w = platform::GameWindow::Open(wo, error);
            if (!w) return nullptr;
            return std::make_unique<WindowFrontEnd>(e, std::move(w));
        };
    }
    if (!Player::worldLocator()) {
        Player::worldLocator() = [](platform::Engine& e, const platform::SceneObject& o, platform::Vec2& out) {
            platform::Camera* cam = platform::Camera::Top(e);
            if (!cam) return false;
            platform::Vec3 p = cam->WorldToScreenPoint(o.position());
            if (p.z <= 0) return false;
            out = {p.x, p.y};
            return true;
        };
    }
}

}  // namespace app
