#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace flow {

struct GlobalStateManagerTestAccess;

// The process-wide progress counters and settings, mirrored in the settings store. Created on
// first use and kept until the process ends; every changing operation saves all keys at once.
class GlobalStateManager final {
public:
    static GlobalStateManager& Instance();

    GlobalStateManager(const GlobalStateManager&) = delete;
    GlobalStateManager& operator=(const GlobalStateManager&) = delete;

    void LoadSettings();
    void SaveSettings();
    // Keeps extraInstrucShown: the player has already seen those instructions.
    void ResetSettingsToDefault();
    bool ShowExtraInstructions();
    void AddGems(int32_t gem);
    int32_t GetGemsCount() const;
    int32_t CurrentLevelCompleted();
    void AllLevelsCompleted();
    int32_t GetCurrentLevel() const;
    void SetCurrentLevelDEBUG(int32_t i);
    bool GetSound() const;
    void SetSound(bool on);
    bool HasShownDouble() const;
    void ShownDouble();

    bool playMusic = false;
    bool playSound = false;

private:
    friend struct GlobalStateManagerTestAccess;

    GlobalStateManager();
    ~GlobalStateManager() = default;

    int32_t gemCount = 0;
    int32_t currentLevel = 1;
    int32_t extraInstrucShown = 5;
    int32_t gamesPlayed = 0;
    bool shownDouble = false;

    static inline std::atomic<GlobalStateManager*> instance{nullptr};
    static inline std::mutex syncRoot;
};

}  // namespace flow
