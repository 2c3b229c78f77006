/*
 * Hands out the current services through static pointers that start at built-in fallback objects.
 * Bind redirects them and Unbind points them back. The accessors dereference without a check,
 * which works because Bind never stores a null.
 */
#include "platform/services/Services.h"

#include "platform/services/Input.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/services/Screen.h"
#include "platform/services/Settings.h"

namespace platform {

namespace {
// Fallbacks so that code running before any engine exists still has somewhere to go.
Log gLog;
Settings gSettings;
Screen gScreen;
Random gRandom;
Input gInput;
Log* pLog = &gLog;
Settings* pSettings = &gSettings;
Screen* pScreen = &gScreen;
Random* pRandom = &gRandom;
Input* pInput = &gInput;
}  // namespace

Log& Services::log() { return *pLog; }
Settings& Services::settings() { return *pSettings; }
Screen& Services::screen() { return *pScreen; }
Random& Services::random() { return *pRandom; }
Input& Services::input() { return *pInput; }

void Services::Bind(Log* log, Settings* settings, Screen* screen, Random* random, Input* input) {
    // Bind takes no ownership: a bound object must stay alive until another Bind or Unbind
    // replaces it.
    pLog = log ? log : &gLog;
    pSettings = settings ? settings : &gSettings;
    pScreen = screen ? screen : &gScreen;
    pRandom = random ? random : &gRandom;
    pInput = input ? input : &gInput;
}

void Services::Unbind() { Bind(nullptr, nullptr, nullptr, nullptr, nullptr); }

}  // namespace platform
