// The browser's entry: the page's animation frame drives the player one pass at a time,
// settings live in the page's lasting storage (mounted at /settings by the page), and the
// data arrives preloaded at /assets.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/Player.h"
#include "platform/core/Engine.h"
#include "platform/services/Settings.h"

namespace {

app::Player* gPlayer = nullptr;

void Ended(int code) {
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, code);
}

void Frame() {
    if (gPlayer->Step()) return;
    emscripten_cancel_main_loop();
    Ended(gPlayer->Finish());
}

}  // namespace

// For the page and its tests: game time, and where an object is (drawable pixels, y up).
extern "C" EMSCRIPTEN_KEEPALIVE double badgetrail_time() {
    return gPlayer ? gPlayer->engine().time().time : -1;
}

extern "C" EMSCRIPTEN_KEEPALIVE int badgetrail_locate(const char* name, float* xy) {
    platform::Vec2 p;
    if (!gPlayer || !gPlayer->Locate(name, p)) return 0;
    xy[0] = p.x;
    xy[1] = p.y;
    return 1;
}

// The settings store, as the game sees it; the page's own checks of its lasting storage use it.
extern "C" EMSCRIPTEN_KEEPALIVE void badgetrail_setting_write(const char* key, const char* value) {
    if (gPlayer) gPlayer->engine().settings().SetString(key, value);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* badgetrail_setting_read(const char* key) {
    static std::string value;
    value = gPlayer ? gPlayer->engine().settings().GetString(key) : "";
    return value.c_str();
}

extern "C" void badgetrail_keep_audio_helpers();

int main(int argc, char** argv) {
    badgetrail_keep_audio_helpers();
    app::Options o;
    std::string error;
    if (!app::ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "badgetrail: %s\n", error.c_str());
        Ended(2);
        return 2;
    }
    if (o.settingsDir.empty()) o.settingsDir = "/settings";
    if (o.assetsDir.empty()) o.assetsDir = "/assets";
    gPlayer = new app::Player(std::move(o));
    if (int code = gPlayer->Start(); code >= 0) {
        Ended(code);
        return code;
    }
    gPlayer->engine().settings().onSaved = [] { EM_ASM({ if (Module.flushSettings) Module.flushSettings(); }); };
    EM_ASM({ if (Module.onGameStarted) Module.onGameStarted(); });
    // 0: at the browser's animation frame; the call returns and the page keeps the runtime.
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
