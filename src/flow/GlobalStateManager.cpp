/*
 * Holds the player's settings and progress in one shared object, created on the first call to
 * Instance and filled from the settings store. Values live in plain fields, and a change lasts
 * beyond the process once SaveSettings has written it. The mutators here therefore change a field
 * and then save the whole set; code that writes a field directly must call SaveSettings itself.
 */
#include "flow/GlobalStateManager.h"

#include "platform/services/Screen.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"

namespace flow {

namespace {

// A stored boolean is true only when it is exactly 1.
bool ReadBool(const platform::Settings& s, const char* key, bool missing) {
    // A missing key gives the caller's default, while a stored 2 reads as false.
    return s.HasKey(key) ? s.GetInt(key) == 1 : missing;
}

int32_t ReadInt(const platform::Settings& s, const char* key, int32_t missing) {
    return s.HasKey(key) ? s.GetInt(key) : missing;
}

// The counters are unchecked; wrap around instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b) {
    // Unsigned addition wraps by definition where signed overflow is undefined: 2147483647 + 1
    // becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

GlobalStateManager& GlobalStateManager::Instance() {
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the constructed object, without taking the lock.
    GlobalStateManager* current = instance.load(std::memory_order_acquire);
    if (current) return *current;
    // The guard unlocks before a failed construction's exception reaches the caller.
    std::lock_guard<std::mutex> lock(syncRoot);
    // Checked again because another thread may have created the object while this one waited;
    // relaxed is enough, as the mutex orders the two.
    current = instance.load(std::memory_order_relaxed);
    if (!current) {
        current = new GlobalStateManager();
        instance.store(current, std::memory_order_release);
    }
    return *current;
}

GlobalStateManager::GlobalStateManager() {
    platform::Services::screen().sleepTimeout = platform::Screen::kNeverSleep;
    LoadSettings();
}

void GlobalStateManager::LoadSettings() {
    const platform::Settings& s = platform::Services::settings();
    playMusic = ReadBool(s, "playMusic", true);
    playSound = ReadBool(s, "playSound", true);
    gemCount = ReadInt(s, "gemCount", 0);
    currentLevel = ReadInt(s, "currentLevel", 1);
    gamesPlayed = ReadInt(s, "gamesPlayed", 0);
    // Counts down from 5 and is stored under a key shorter than the field's name, so both
    // spellings must be kept.
    extraInstrucShown = ReadInt(s, "extraInstruc", 5);
    shownDouble = ReadBool(s, "shownDouble", false);
}

void GlobalStateManager::SaveSettings() {
    platform::Settings& s = platform::Services::settings();
    // Lives until the function returns, so it spans all the writes below.
    platform::Settings::Batch oneSave(s);
    s.SetInt("playMusic", playMusic ? 1 : 0);
    s.SetInt("playSound", playSound ? 1 : 0);
    s.SetInt("gemCount", gemCount);
    s.SetInt("currentLevel", currentLevel);
    s.SetInt("gamesPlayed", gamesPlayed);
    s.SetInt("extraInstruc", extraInstrucShown);
    s.SetInt("shownDouble", shownDouble ? 1 : 0);
}

void GlobalStateManager::ResetSettingsToDefault() {
    gamesPlayed = 0;
    playMusic = true;
    playSound = true;
    gemCount = 0;
    currentLevel = 1;
    shownDouble = false;
    SaveSettings();
}

bool GlobalStateManager::ShowExtraInstructions() {
    // Each true answer uses up one showing and saves it: a new player gets five, then false from
    // the sixth call on.
    if (extraInstrucShown <= 0) return false;
    --extraInstrucShown;
    SaveSettings();
    return true;
}

void GlobalStateManager::AddGems(int32_t gem) {
    // A negative amount takes gems away, and nothing stops the total at 0.
    gemCount = WrappingAdd(gemCount, gem);
    SaveSettings();
}

int32_t GlobalStateManager::GetGemsCount() const { return gemCount; }

int32_t GlobalStateManager::CurrentLevelCompleted() {
    currentLevel = WrappingAdd(currentLevel, 1);
    SaveSettings();
    // Returns the level to play next: finishing level 1 gives 2, with no upper limit here.
    return currentLevel;
}

void GlobalStateManager::AllLevelsCompleted() {
    currentLevel = 1;
    SaveSettings();
}

int32_t GlobalStateManager::GetCurrentLevel() const { return currentLevel; }

void GlobalStateManager::SetCurrentLevelDEBUG(int32_t i) {
    currentLevel = i;
    SaveSettings();
}

bool GlobalStateManager::GetSound() const { return playSound; }

void GlobalStateManager::SetSound(bool on) {
    playSound = on;
    SaveSettings();
}

bool GlobalStateManager::HasShownDouble() const { return shownDouble; }

void GlobalStateManager::ShownDouble() {
    shownDouble = true;
    SaveSettings();
}

}  // namespace flow
