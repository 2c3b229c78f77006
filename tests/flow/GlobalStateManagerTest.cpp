/*
 * Runs GlobalStateManager against a Settings object owned by the fixture and bound through
 * Services, with a hook that logs each write to the store. Most tests build their own manager
 * through the access struct, put fields or stored values in place, call one operation, then
 * compare the whole field set and the written keys. A second manager built on the same store shows
 * what was really saved. The last two tests go through Instance() instead, so the stored pointer
 * has to be cleared before and after each test.
 */
#include "flow/GlobalStateManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/services/Log.h"
#include "platform/services/Screen.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"

namespace flow {

// Every field, for comparing whole states at once.
struct Fields {
    // Order matters, because the tables below fill this struct by position. Here the extra
    // instruction count comes before games played, while the store writes gamesPlayed first.
    bool playMusic, playSound;
    int32_t gemCount, currentLevel, extraInstrucShown, gamesPlayed;
    bool shownDouble;
    bool operator==(const Fields&) const = default;
};

// Has to stay in this namespace, where gtest finds it by argument-dependent lookup and prints
// readable fields on a mismatch.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << "{music " << f.playMusic << ", sound " << f.playSound << ", gems " << f.gemCount << ", level "
              << f.currentLevel << ", extra " << f.extraInstrucShown << ", played " << f.gamesPlayed << ", double "
              << f.shownDouble << "}";
}

// Gives the tests their way to the constructor, the destructor, the fields and the instance
// pointer. It stands outside the unnamed namespace so that it is one type,
// flow::GlobalStateManagerTestAccess, in every translation unit.
struct GlobalStateManagerTestAccess {
    // Keeps the delete expression inside this struct, so the destructor is not called from
    // std::default_delete.
    static void Destroy(GlobalStateManager* g) { delete g; }
    using Owned = std::unique_ptr<GlobalStateManager, decltype(&Destroy)>;
    // The caller owns the result and `instance` is not set here, so several managers can exist
    // side by side, as Reloaded() needs.
    static Owned Fresh() { return Owned(new GlobalStateManager(), &Destroy); }
    // Does nothing when no instance exists, since deleting null is a no-op. References obtained
    // earlier from Instance() dangle afterwards.
    static void ResetInstance() { delete GlobalStateManager::instance.exchange(nullptr); }
    static GlobalStateManager* Stored() { return GlobalStateManager::instance.load(); }

    static Fields Read(const GlobalStateManager& g) {
        return {g.playMusic, g.playSound, g.gemCount, g.currentLevel, g.extraInstrucShown, g.gamesPlayed, g.shownDouble};
    }
    static void Write(GlobalStateManager& g, const Fields& f) {
        g.playMusic = f.playMusic;
        g.playSound = f.playSound;
        g.gemCount = f.gemCount;
        g.currentLevel = f.currentLevel;
        g.extraInstrucShown = f.extraInstrucShown;
        g.gamesPlayed = f.gamesPlayed;
        g.shownDouble = f.shownDouble;
    }
};

namespace {

using Access = GlobalStateManagerTestAccess;
using platform::Settings;

// What a manager holds when no key is stored: music and sound on, level 1 and five extra
// instructions left.
const Fields kMissing{true, true, 0, 1, 5, 0, false};
// The order in which one save writes its keys. Note that the key is extraInstruc, not the field
// name extraInstrucShown.
const std::vector<std::string> kKeyOrder{"playMusic", "playSound",    "gemCount",   "currentLevel",
                                         "gamesPlayed", "extraInstruc", "shownDouble"};

class GlobalState : public ::testing::Test {
protected:
    void SetUp() override {
        log.SetEcho(false);
        platform::Services::Bind(&log, &settings, &screen, nullptr, nullptr);
        // The hook may get a null value pointer, which is recorded as nullopt. Other values are
        // copied, so the log does not depend on the pointer after the call.
        settings.onWrite = [this](const std::string& key, const Settings::Value* v) {
            writes.emplace_back(key, v ? std::optional<Settings::Value>(*v) : std::nullopt);
        };
        Access::ResetInstance();
    }
    void TearDown() override {
        // Deletes the instance while the services are still bound.
        Access::ResetInstance();
        platform::Services::Unbind();
    }
    // Seeds the store before a manager is built. Anything other than an int32_t is taken to be a
    // string.
    void Store(const std::map<std::string, Settings::Value>& values) {
        for (auto& [k, v] : values) {
            if (auto* i = std::get_if<int32_t>(&v)) settings.SetInt(k, *i);
            else settings.SetString(k, std::get<std::string>(v));
        }
        // Seeding also fires the hook, so its entries are dropped to leave only what the manager
        // writes.
        writes.clear();
    }
    // What a new instance would read back from the store.
    Fields Reloaded() { return Access::Read(*Access::Fresh()); }
    // Keeps order and repeats, so comparing with kKeyOrder also proves that exactly one save took
    // place.
    std::vector<std::string> WrittenKeys() const {
        std::vector<std::string> keys;
        for (auto& w : writes) keys.push_back(w.first);
        return keys;
    }

    platform::Log log;
    Settings settings;
    platform::Screen screen;
    std::vector<std::pair<std::string, std::optional<Settings::Value>>> writes;
};

TEST_F(GlobalState, AFreshStoreGivesTheMissingValuesAndWritesNothing) {
    auto g = Access::Fresh();
    EXPECT_EQ(Access::Read(*g), kMissing);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(settings.values().empty());
    EXPECT_EQ(screen.sleepTimeout, platform::Screen::kNeverSleep);
}

struct LoadCase {
    const char* name;
    std::map<std::string, Settings::Value> stored;
    Fields expected;
};
// Makes gtest name the case instead of dumping the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class GlobalStateLoad : public GlobalState, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(GlobalStateLoad, ReadsEachKeyAsItsTableSays) {
    Store(GetParam().stored);
    auto g = Access::Fresh();
    EXPECT_EQ(Access::Read(*g), GetParam().expected);
    EXPECT_TRUE(writes.empty()) << "loading never writes";
}

// A stored bool is true only for exactly 1, so -1 and 2 give false although a missing key gives
// true. Text stored under an integer key reads as 0: "3" gives level 0, neither 3 nor the missing
// value 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalStateLoad,
    ::testing::Values(
        LoadCase{"EveryKeyStored",
                 {{"playMusic", 0}, {"playSound", 1}, {"gemCount", -7}, {"currentLevel", 4},
                  {"gamesPlayed", 9}, {"extraInstruc", 2}, {"shownDouble", 1}},
                 {false, true, -7, 4, 2, 9, true}},
        LoadCase{"OnlyOneIsTrue",
                 {{"playMusic", -1}, {"playSound", 2}, {"shownDouble", 2}},
                 {false, false, 0, 1, 5, 0, false}},
        LoadCase{"ZeroIsNotMissing", {{"currentLevel", 0}, {"extraInstruc", 0}}, {true, true, 0, 0, 0, 0, false}},
        LoadCase{"TheFieldNameIsNotTheKey", {{"extraInstrucShown", 1}}, kMissing},
        LoadCase{"ATextReadsAsTheStoreAnswers",
                 {{"currentLevel", std::string("3")}, {"playSound", std::string("1")}},
                 {true, false, 0, 0, 5, 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalState, SaveWritesEveryKeyInOrderAsIntegers) {
    auto g = Access::Fresh();
    // By position, 4 is the extra instruction count and 11 the games played, which come out in the
    // opposite order in the expected writes.
    Access::Write(*g, {true, false, -3, 6, 4, 11, true});
    g->SaveSettings();
    std::vector<std::pair<std::string, std::optional<Settings::Value>>> expected{
        {"playMusic", 1}, {"playSound", 0},    {"gemCount", -3},   {"currentLevel", 6},
        {"gamesPlayed", 11}, {"extraInstruc", 4}, {"shownDouble", 1}};
    EXPECT_EQ(writes, expected);
}

struct OperationCase {
    const char* name;
    Fields start;
    // The lambdas may hold expectations of their own, which is how return values are checked.
    std::function<void(GlobalStateManager&)> run;
    Fields expected;
};
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

class GlobalStateOperation : public GlobalState, public ::testing::WithParamInterface<OperationCase> {};

// Checks the fields in memory, then the save, then what a new manager loads. An operation that
// saved twice would log fourteen keys and fail.
TEST_P(GlobalStateOperation, ChangesTheFieldsAndSavesThemAllAtOnce) {
    auto g = Access::Fresh();
    Access::Write(*g, GetParam().start);
    GetParam().run(*g);
    EXPECT_EQ(Access::Read(*g), GetParam().expected);
    EXPECT_EQ(WrittenKeys(), kKeyOrder);
    EXPECT_EQ(Reloaded(), GetParam().expected);
}

// Differs from kMissing in every field, so a reset that skipped one would show.
const Fields kPlayed{false, false, 40, 6, 3, 12, true};
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Gems may go negative, 40 - 55 = -15, and kMax + 1 wraps to kMin. Completing level 6 returns 7.
// SoundOff and ShownDouble start from kMissing because kPlayed already holds the values they set.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalStateOperation,
    ::testing::Values(
        OperationCase{"ResetKeepsExtraInstructions", kPlayed, [](auto& g) { g.ResetSettingsToDefault(); },
                      {true, true, 0, 1, 3, 0, false}},
        OperationCase{"ShowExtraInstructionsCountsDown", kPlayed,
                      [](auto& g) { EXPECT_TRUE(g.ShowExtraInstructions()); }, {false, false, 40, 6, 2, 12, true}},
        OperationCase{"AddGemsTakesAnySign", kPlayed, [](auto& g) { g.AddGems(-55); },
                      {false, false, -15, 6, 3, 12, true}},
        OperationCase{"AddGemsWrapsAround", {true, true, kMax, 1, 5, 0, false}, [](auto& g) { g.AddGems(1); },
                      {true, true, kMin, 1, 5, 0, false}},
        OperationCase{"LevelCompletedCountsPastTheLastLevel", kPlayed,
                      [](auto& g) { EXPECT_EQ(g.CurrentLevelCompleted(), 7); }, {false, false, 40, 7, 3, 12, true}},
        OperationCase{"AllLevelsCompletedStartsAgain", kPlayed, [](auto& g) { g.AllLevelsCompleted(); },
                      {false, false, 40, 1, 3, 12, true}},
        OperationCase{"DebugLevelIsUnchecked", kPlayed, [](auto& g) { g.SetCurrentLevelDEBUG(-3); },
                      {false, false, 40, -3, 3, 12, true}},
        OperationCase{"SoundOn", kPlayed, [](auto& g) { g.SetSound(true); }, {false, true, 40, 6, 3, 12, true}},
        OperationCase{"SoundOff", kMissing, [](auto& g) { g.SetSound(false); }, {true, false, 0, 1, 5, 0, false}},
        OperationCase{"ShownDouble", kMissing, [](auto& g) { g.ShownDouble(); }, {true, true, 0, 1, 5, 0, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalState, ExtraInstructionsAreShownFiveTimesOnAFreshStore) {
    auto g = Access::Fresh();
    // The count starts at 5, so the first showing leaves 4 and the fifth leaves 0, still returning
    // true.
    for (int32_t left = 4; left >= 0; --left) {
        writes.clear();
        ASSERT_TRUE(g->ShowExtraInstructions());
        EXPECT_EQ(WrittenKeys(), kKeyOrder);
        EXPECT_EQ(settings.GetInt("extraInstruc"), left);
    }
    // Asks twice, to show that a refused call changes nothing for the next one.
    for (int i = 0; i < 2; ++i) {
        writes.clear();
        EXPECT_FALSE(g->ShowExtraInstructions());
        EXPECT_TRUE(writes.empty()) << "nothing is saved once they are used up";
    }
}

// The reset keeps the remaining count, 5 - 3 = 2, both in memory and in the store.
TEST_F(GlobalState, ResetAfterThreeShowingsLeavesTwo) {
    auto g = Access::Fresh();
    for (int i = 0; i < 3; ++i) g->ShowExtraInstructions();
    g->ResetSettingsToDefault();
    EXPECT_EQ(Access::Read(*g).extraInstrucShown, 2);
    EXPECT_EQ(settings.GetInt("extraInstruc"), 2);
}

// The count has to be above zero, not merely nonzero, and a refusal leaves -2 as it was.
TEST_F(GlobalState, NegativeExtraInstructionsAreNotShown) {
    Store({{"extraInstruc", -2}});
    auto g = Access::Fresh();
    EXPECT_FALSE(g->ShowExtraInstructions());
    EXPECT_EQ(Access::Read(*g).extraInstrucShown, -2);
}

TEST_F(GlobalState, GettersAnswerTheFields) {
    // Each value differs from its missing value, so a getter answering a default would fail.
    Store({{"gemCount", 8}, {"currentLevel", 3}, {"playSound", 0}, {"shownDouble", 1}});
    auto g = Access::Fresh();
    EXPECT_EQ(g->GetGemsCount(), 8);
    EXPECT_EQ(g->GetCurrentLevel(), 3);
    EXPECT_FALSE(g->GetSound());
    EXPECT_TRUE(g->HasShownDouble());
}

TEST_F(GlobalState, InstanceIsCreatedOnceAndReadsTheStoreOnce) {
    Store({{"gemCount", 4}});
    // Nothing has called Instance() yet, so the object is created on first use.
    EXPECT_EQ(Access::Stored(), nullptr);
    GlobalStateManager& first = GlobalStateManager::Instance();
    EXPECT_EQ(&first, Access::Stored());
    EXPECT_EQ(screen.sleepTimeout, platform::Screen::kNeverSleep);

    // Both changes act as markers: constructing again would put kNeverSleep back, and reading
    // again would give 99 gems.
    screen.sleepTimeout = 30;
    settings.SetInt("gemCount", 99);
    GlobalStateManager& second = GlobalStateManager::Instance();
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.GetGemsCount(), 4) << "a later call does not read the store again";
    EXPECT_EQ(screen.sleepTimeout, 30) << "a later call does not construct again";
}

TEST_F(GlobalState, RacingFirstCallsGetOneObject) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; ++round) {
        // Without this only the first round would race, as later ones would find the object
        // already made.
        Access::ResetInstance();
        std::latch start(kThreads);
        std::vector<GlobalStateManager*> got(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                // Holds each thread until all eight have arrived, so that their first calls
                // overlap as much as possible.
                start.arrive_and_wait();
                // Each thread writes its own element, so the vector needs no lock, and the joins
                // below come before it is read.
                got[i] = &GlobalStateManager::Instance();
            });
        }
        for (auto& t : threads) t.join();
        ASSERT_NE(Access::Stored(), nullptr);
        for (int i = 0; i < kThreads; ++i) ASSERT_EQ(got[i], Access::Stored()) << "round " << round << ", thread " << i;
    }
}

}  // namespace
}  // namespace flow
