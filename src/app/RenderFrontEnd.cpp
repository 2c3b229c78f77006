#include "app/RenderFrontEnd.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/FrontEnd.h"
#include "app/Player.h"
#include "platform/core/Engine.h"
#include "platform/render/AntialiasChoice.h"
#include "platform/render/Camera.h"
#include "platform/render/GameWindow.h"
#include "platform/render/Gl.h"
#include "platform/render/LazyArt.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"

namespace app {

namespace {

void AddRenderer(platform::Engine& e, bool desktopGl) {
    auto* r = e.AddSystem(std::make_unique<platform::Renderer>(e, desktopGl));
    int smoothing = platform::AntialiasChoice::SmoothingForced();
    if (smoothing >= 0) r->SetEdgeSmoothing(smoothing ? platform::Renderer::EdgeSmoothing::On : platform::Renderer::EdgeSmoothing::Off);
}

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

// A window. Where SDL drives X11, the window and its context are made on another thread
// while the first scene loads; the first frame waits for them. Until then there are no events
// and nothing is paused. Pictures and texture recipes are made on two more threads as the
// scene offers them, the first frame's among them, until one pass after the first frame has
// left none: a level or panel shown later then does not stall on them either.
class WindowFrontEnd : public FrontEnd {
public:
    WindowFrontEnd(platform::Engine& e, std::unique_ptr<platform::GameWindow> w) : engine_(e) {
        AddRenderer(engine_, w->desktopGl());
        Adopt(std::move(w));
        StartPreparing();
    }
    // Opens the window on another thread; the renderer is told the kind of context when it
    // is there.
    WindowFrontEnd(platform::Engine& e, const platform::GameWindow::Options& o) : engine_(e) {
        engine_.screen().width = o.width;
        engine_.screen().height = o.height;
        options_ = o;
        opening_ = std::async(std::launch::async, [o]() -> Opened {
            Opened r;
            r.window = platform::GameWindow::Open(o, r.error);
            // SDL may have fallen back from X11 to a driver that wants one thread: then the
            // window is made again on the game's thread.
            if (r.window && platform::GameWindow::VideoDriver() != "x11") {
                r.window.reset();
                r.openHere = true;
            }
            if (r.window) r.window->ReleaseContext();
            return r;
        });
        StartPreparing();
    }
    ~WindowFrontEnd() override {
        stopPreparing_ = true;
        for (auto& t : preparing_) t.join();
        if (opening_.valid()) opening_.wait();
    }
    bool PumpEvents(platform::Input& input) override {
        if (opening_.valid()) {
            // Still being made: no events yet, and no waiting here.
            if (opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
            if (!Ready()) return false;
        }
        if (!window_) return false;
        return window_->PumpEvents(input, engine_.screen());
    }
    void Present(platform::Engine&) override {
        if (!Ready()) return;
        Draw();
        window_->Swap();
        shown_ = true;
    }
    double WallSeconds() override { return platform::GameWindow::Seconds(); }
    bool paused() const override { return window_ && window_->paused(); }
    bool WriteScreenshot(const std::string& file, std::string& error) override {
        if (!Ready()) {
            error = "no window to take a screenshot of";
            return false;
        }
        Draw();
        std::vector<uint8_t> px;
        platform::Renderer::ReadPixels(window_->drawableWidth(), window_->drawableHeight(), px);
        return platform::PngFile::Write(file, window_->drawableWidth(), window_->drawableHeight(), px, error);
    }
    bool Resize(int, int, std::string& error) override {
        error = "a window keeps the size its player gives it; resize runs headless";
        return false;
    }
    std::string failure() const override { return failure_; }

private:
    struct Opened {
        std::unique_ptr<platform::GameWindow> window;
        std::string error;
        bool openHere = false;
    };

    // Waits for a window still being made; false when there is none.
    bool Ready() {
        if (opening_.valid()) {
            Opened r = opening_.get();
            if (r.openHere) r.window = platform::GameWindow::Open(options_, r.error);
            if (!r.window) {
                failure_ = r.error;  // PumpEvents then ends the run, and the player says why
                return false;
            }
            r.window->MakeCurrent();
            AddRenderer(engine_, r.window->desktopGl());
            Adopt(std::move(r.window));
        }
        return window_ != nullptr;
    }
    void StartPreparing() {
        for (int i = 0; i < 2; ++i)
            preparing_.emplace_back([this] {
                while (!stopPreparing_) {
                    bool last = shown_;
                    if (platform::LazyArt::PrepareAll(stopPreparing_) == 0) {
                        if (last) break;
                        // Waiting for the scene to offer more.
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                }
            });
    }
    void Adopt(std::unique_ptr<platform::GameWindow> w) {
        window_ = std::move(w);
        engine_.screen().width = window_->drawableWidth();
        engine_.screen().height = window_->drawableHeight();
        engine_.log().Line("window: " + window_->description());
    }
    void Draw() {
        window_->MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        engine_.Render();
    }
    platform::Engine& engine_;
    platform::GameWindow::Options options_;
    std::future<Opened> opening_;
    std::unique_ptr<platform::GameWindow> window_;
    std::atomic<bool> stopPreparing_{false};
    std::atomic<bool> shown_{false};  // the first frame is on screen
    std::vector<std::thread> preparing_;
    std::string failure_;
};

// Making the window on another thread is sound where SDL drives X11: the display connection
// is used by one thread at a time, handed over when the window is ready. Elsewhere (Wayland,
// other systems) it is made here.
bool OpensInBackground() {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return x11 && *x11 && !(wayland && *wayland) && !(driver && *driver && std::string(driver) != "x11");
#else
    return false;
#endif
}

}  // namespace

void InstallRenderFrontEnd() {
    if (!Player::frontEndFactory()) {
        Player::frontEndFactory() = [](platform::Engine& e, const Options& o, std::string& error) -> std::unique_ptr<FrontEnd> {
            if (o.headless) {
                auto s = platform::OffscreenSurface::Create(o.width, o.height, platform::AntialiasChoice::Forced(), error);
                if (!s) return nullptr;
                return std::make_unique<OffscreenFrontEnd>(e, std::move(s));
            }
            platform::GameWindow::Options wo;
            wo.width = o.width;
            wo.height = o.height;
            wo.fullscreen = o.fullscreen;
            wo.samples = platform::AntialiasChoice::Forced();
            if (OpensInBackground()) return std::make_unique<WindowFrontEnd>(e, wo);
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
