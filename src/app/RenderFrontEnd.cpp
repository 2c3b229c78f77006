#include "app/RenderFrontEnd.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/FrontEnd.h"
#include "app/Player.h"
#include "platform/core/Engine.h"
#include "platform/render/AntialiasChoice.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"
#include "platform/window/GameWindow.h"
#include "platform/window/GlDriverPreload.h"
#include "platform/render/Gl.h"
#include "platform/render/LazyArt.h"
#include "platform/render/ParallelRows.h"
#include "platform/services/HeapReserve.h"
#include "platform/services/ScopedTimer.h"
#ifndef __EMSCRIPTEN__
#include "platform/render/OffscreenSurface.h"
#endif
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShaderSources.h"

namespace app {

namespace {

#ifndef __EMSCRIPTEN__
// What the map's first frame asks of the heap at 1280x720, mostly the driver's copies of the
// merged meshes, pictures and glyphs: half of this still left it touching fresh pages.
constexpr size_t kFirstFrameBytes = size_t{32} << 20;

// Where a window keeps its art between runs: BADGETRAIL_ART_CACHE names another folder, or
// "off"; otherwise the user's cache folder.
std::string ArtCacheFolder() {
    if (const char* env = std::getenv("BADGETRAIL_ART_CACHE"); env && *env)
        return std::string(env) == "off" ? std::string() : std::string(env);
    return platform::ArtCache::DefaultFolder();
}
#endif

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

// A window. Where SDL drives X11 the window and its context are made on another thread while
// the game sets up and loads its first scene; the first frame waits for them, and until then
// there are no events. Pictures and texture recipes are made on a few more threads as the
// scene offers them, so that the first frame mostly finds its art made, and after it the rest
// are made before a level or panel needs them.
class WindowFrontEnd : public FrontEnd {
public:
    // Opens the window here.
    WindowFrontEnd(platform::Engine& e, std::unique_ptr<platform::GameWindow> w, bool prepareArt) : engine_(e) {
        Adopt(std::move(w));
        if (prepareArt) StartPreparing();
    }
#ifndef __EMSCRIPTEN__
    // Opens the window on another thread. (The browser has one thread, and its code is the
    // smaller without this.)
    WindowFrontEnd(platform::Engine& e, const platform::GameWindow::Options& o) : engine_(e), options_(o) {
        engine_.screen().width = o.width;
        engine_.screen().height = o.height;
        // Threads are started before the libraries begin to load: a thread's start waits for
        // the dynamic loader, which a driver's load holds for milliseconds at a time.
        StartPreparing();
        preload_ = std::make_unique<platform::GlDriverPreload>();
        // Programs linked ahead are known again by SDL's context, EGL's or GLX's alike.
        platform::ShaderProgram::SetContextQuery(&platform::GameWindow::CurrentContext);
        auto videoReady = std::make_shared<std::promise<void>>();
        videoReady_ = videoReady->get_future().share();
        opening_ = std::async(std::launch::async, [o, videoReady]() -> Opened {
            platform::ScopedTimer timer("start-up", "window");
            Opened r;
            r.window = platform::GameWindow::Open(o, r.error, [&] { videoReady->set_value(); });
            // SDL may have chosen a driver that wants its windows on one thread: made again there.
            if (r.window && platform::GameWindow::VideoDriver() != "x11") {
                r.window.reset();
                r.openHere = true;
            }
            if (r.window) {
                // The window is usually ready before the map is loaded: the programs the first
                // frame draws with are linked here in the meantime.
                platform::ScopedTimer prelinkTimer("start-up", "prelink");
                for (const auto& p : platform::shaders::kPrograms)
                    platform::ShaderProgram::Prelink(p.vertexLead, p.vertex, p.fragment, r.window->desktopGl());
                r.window->ReleaseContext();
            }
            return r;
        });
    }
    ~WindowFrontEnd() override {
        stopPreparing_ = true;
        platform::LazyArt::Wake();
        for (auto& t : preparing_) t.join();
        if (opening_.valid()) opening_.wait();
        DropPreload();
        platform::ShaderProgram::SetContextQuery(nullptr);
        // Art first made after the preparing threads were done, such as a level's; none from a
        // run whose window never showed.
        if (shown_) platform::ArtCache::WritePending();
    }
    std::function<void()> BeforeSound() override {
        if (!videoReady_.valid()) return {};
        return [ready = videoReady_] { ready.wait(); };
    }
#endif
    bool PumpEvents(platform::Input& input) override {
#ifndef __EMSCRIPTEN__
        if (opening_.valid()) {
            // Still being made: no events yet, and no waiting here.
            if (opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
            if (!Ready()) return false;
        }
#endif
        if (!window_) return false;
        return window_->PumpEvents(input, engine_.screen());
    }
    void Present(platform::Engine&) override {
        if (!Ready()) return;
        // The first frame's drawing and showing, timed apart in a profiled run.
        std::optional<platform::ScopedTimer> timer;
        if (!shown_) timer.emplace("start-up", "first-draw");
        Draw();
        if (!shown_) timer.emplace("start-up", "first-swap");
        window_->Swap();
        shown_ = true;
    }
    double WallSeconds() override { return window_ ? window_->Seconds() : platform::GameWindow::Now(); }
    bool paused() const override { return window_ && window_->paused(); }
    bool WriteScreenshot(const std::string& file, std::string& error) override {
        if (!Ready()) {
            error = "no window to take a screenshot of: " + failure_;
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
#ifndef __EMSCRIPTEN__
    struct Opened {
        std::unique_ptr<platform::GameWindow> window;
        std::string error;
        bool openHere = false;
    };
#endif

    // Waits for a window still being made; false when there is none.
    bool Ready() {
#ifndef __EMSCRIPTEN__
        if (opening_.valid()) {
            platform::ScopedTimer timer("start-up", "window-wait");
            // Rather than idle, this thread does the first frame's work that needs no context,
            // then readies the memory the frame will ask for and makes art (the dearest first,
            // its rows on every core) until the window is there.
            auto waiting = [&] { return opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready; };
            std::optional<platform::HeapReserve> reserve;
            if (!renderer_ && waiting()) {
                platform::ScopedTimer aheadTimer("start-up", "frame-ahead");
                renderer_ = AddRenderer(engine_, false);
                renderer_->PrepareAhead();
                reserve.emplace(kFirstFrameBytes);
            }
            while (waiting()) {
                const bool more = reserve && reserve->Step();
                if (!platform::LazyArt::PrepareNext() && !more) break;
            }
            reserve.reset();  // free for the first frame to take
            Opened r = opening_.get();
            if (r.openHere) r.window = platform::GameWindow::Open(options_, r.error);
            if (!r.window) {
                failure_ = r.error;  // PumpEvents then ends the run, and the player says why
                return false;
            }
            r.window->MakeCurrent();
            Adopt(std::move(r.window));
        }
#endif
        return window_ != nullptr;
    }
    void Adopt(std::unique_ptr<platform::GameWindow> w) {
        window_ = std::move(w);
        engine_.screen().width = window_->drawableWidth();
        engine_.screen().height = window_->drawableHeight();
        if (!renderer_) renderer_ = AddRenderer(engine_, window_->desktopGl());
        renderer_->SetDesktopGl(window_->desktopGl());
        renderer_->DrawInto(0);  // Draw() binds the window's own
        engine_.log().Line("window: " + window_->description());
    }
    // A few threads beside the pool's rows: each takes a whole piece, so the pieces a frame
    // needs are made side by side; they stop once a pass after the first frame found none.
    void StartPreparing() {
#ifndef __EMSCRIPTEN__
        const int threads = std::clamp(platform::ParallelRows::Threads() / 2, 1, 4);
        for (int i = 0; i < threads; ++i)
            preparing_.emplace_back([this] {
                platform::ParallelRows::OneThreadHere alone;
                while (!stopPreparing_) {
                    const bool last = shown_;
                    if (platform::LazyArt::PrepareAll(stopPreparing_) > 0) continue;
                    if (last) {
                        // The first frame is shown: what was made for it goes to disk now, and
                        // the driver's first display is no longer needed.
                        platform::ArtCache::WritePending();
                        DropPreload();
                        break;
                    }
                    platform::LazyArt::WaitForOffer(stopPreparing_, std::chrono::milliseconds(20));
                }
            });
#endif
    }
#ifndef __EMSCRIPTEN__
    void DropPreload() {
        std::lock_guard<std::mutex> lock(preloadLock_);
        preload_.reset();
        platform::ShaderProgram::ForgetPrelinked();
    }
#endif
    void Draw() {
        window_->MakeCurrent();
        if (window_->TakeContextRestored()) renderer_->ContextRestored();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        engine_.Render();
    }
    platform::Engine& engine_;
    platform::GameWindow::Options options_;
#ifndef __EMSCRIPTEN__
    std::shared_future<void> videoReady_;
    std::future<Opened> opening_;
    std::unique_ptr<platform::GlDriverPreload> preload_;  // until the first frame is shown
    std::mutex preloadLock_;
#endif
    std::unique_ptr<platform::GameWindow> window_;
    platform::Renderer* renderer_ = nullptr;
    std::atomic<bool> shown_{false};  // the first frame is on screen
#ifndef __EMSCRIPTEN__
    std::atomic<bool> stopPreparing_{false};
    std::vector<std::thread> preparing_;
#endif
    std::string failure_;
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
#ifndef __EMSCRIPTEN__
            // Only a window reads and keeps art on disk: headless runs and tests leave the
            // user's folders alone, and the browser has no disk to keep it on.
            platform::ArtCache::Use(ArtCacheFolder());
            if (platform::GameWindow::OpensOnAnyThread()) return std::make_unique<WindowFrontEnd>(e, wo);
#endif
            auto w = platform::GameWindow::Open(wo, error);
            if (!w) return nullptr;
            // The browser build has one thread: its art is made as it is drawn.
            return std::make_unique<WindowFrontEnd>(e, std::move(w), platform::ParallelRows::Threads() > 1);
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
