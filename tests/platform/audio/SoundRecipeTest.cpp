/*
 * Checks that JSON sound recipes turn into the right audio, from raw float samples up to the
 * shipped assets. The first cases synthesise small inline recipes and measure the result (zero
 * crossings, peak, size, the step across the loop seam) instead of comparing it with stored audio.
 * Faulty recipes, for single sounds and for music loops, must be refused with a message that holds
 * both the file name passed in and the place of the fault. The last case loads the real sounds
 * directory through AudioSystem and counts loops and music pieces, so adding a looping sound or a
 * piece there means changing its totals.
 */
#include "platform/audio/SoundRecipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicLoop.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/AssetLibrary.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(BT_TEST_DATA) / ".." / ".." / "assets";

TEST(SoundRecipe, ASineHasItsPitchLengthAndLevel) {
    auto j = nlohmann::json::parse(R"({"gain": 0.5, "layers": [
        {"wave": "sine", "freq": 441, "length": 0.2, "attack": 0.001, "release": 0.001}]})");
    std::vector<float> s;
    // Starts as the opposite of the expected answer, so the check below passes only if Synthesize
    // wrote it.
    bool loops = true;
    std::string error;
    ASSERT_TRUE(SoundRecipe::Synthesize(j, "t.json", s, loops, error)) << error;
    EXPECT_FALSE(loops);
    ASSERT_EQ(s.size(), static_cast<size_t>(0.2 * Mixer::kSampleRate));
    int rising = 0;
    float peak = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        // Counts the steps from negative to non-negative, one per cycle. 441 Hz for 0.2 s is 88.2
        // cycles, hence 88 with a tolerance of 1 for the cycle cut off at either end.
        rising += s[i - 1] < 0 && s[i] >= 0;
        peak = std::max(peak, std::fabs(s[i]));
    }
    EXPECT_NEAR(rising, 88, 1);  // 441 Hz for 0.2 s
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_EQ(s.back(), 0.f) << "the release ends in silence";
}

TEST(SoundRecipe, ALoopJoinsItsEndToItsStart) {
    // The layer runs 1.2 s, past the loop's own length of 1 s, yet the result must be exactly 1 s
    // long. The fixed seed belongs to the noise layer.
    auto j = nlohmann::json::parse(R"({"loop": true, "crossfade": 0.1, "length": 1, "layers": [
        {"wave": "noise", "length": 1.2, "lowpass": 500, "seed": 4}]})");
    std::vector<float> s;
    bool loops = false;
    std::string error;
    ASSERT_TRUE(SoundRecipe::Synthesize(j, "t.json", s, loops, error)) << error;
    EXPECT_TRUE(loops);
    ASSERT_EQ(s.size(), static_cast<size_t>(Mixer::kSampleRate));
    // Low-passed noise moves little from one sample to the next; the seam no more than elsewhere.
    float typical = 0;
    // Ends up as the largest step between neighbours, not an average. The wrap from the last
    // sample back to the first may exceed it by 1 percent at most.
    for (size_t i = 1; i < s.size(); ++i) typical = std::max(typical, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), typical * 1.01f);
}

TEST(SoundRecipe, AClipKnowsItsLengthAtOnceAndMakesTheSameSamplesWhenAsked) {
    auto j = nlohmann::json::parse(R"({"loop": true, "crossfade": 0.05, "length": 0.3, "layers": [
        {"wave": "saw", "freq": ["C4", "G4"], "length": 0.4, "lowpass": [800, 3000]}]})");
    std::vector<float> made;
    bool loops = false;
    std::string error;
    ASSERT_TRUE(SoundRecipe::Synthesize(j, "t.json", made, loops, error)) << error;
    SoundRecipe r;
    ASSERT_TRUE(SoundRecipe::Read(j, "t.json", r, error)) << error;
    SoundClip later(std::move(r), true);
    // Read alone is enough to know the length. These three checks must come before data() is
    // called, since that call makes the samples and turns ready() true.
    EXPECT_EQ(later.length(), made.size());
    EXPECT_FALSE(later.ready());
    EXPECT_EQ(later.bytes(), 0u);
    SoundClip now(made, true);
    const int16_t* d = later.data();
    EXPECT_TRUE(later.ready());
    // Compares one sample more than length(), so the guard sample behind the end has to match as
    // well.
    EXPECT_TRUE(std::equal(d, d + later.length() + 1, now.data())) << "with its guard sample";
}

TEST(SoundRecipe, NoteNamesAndFaultsInRecipesAreNamed) {
    struct Note {
        const char* name;
        int number;  // -1: not a note
    };
    // The numbers are those of MIDI, 12 per octave with C-1 at 0: F#5 is 6 * 12 + 6 = 78 and Bb3
    // is 4 * 12 + 10 = 58. Because C-1 is a valid 0, success is told by the return value and not
    // by the number.
    for (const Note& n : {Note{"A4", 69}, Note{"C4", 60}, Note{"F#5", 78}, Note{"Bb3", 58}, Note{"C-1", 0},
                          Note{"H4", -1}, Note{"C", -1}, Note{"C44", -1}, Note{"c#x", -1}}) {
        int got = -1;
        bool ok = MusicLoop::NoteNumber(n.name, got);
        EXPECT_EQ(ok, n.number >= 0) << n.name;
        if (ok) {
            EXPECT_EQ(got, n.number) << n.name;
        }
    }
    struct Bad {
        const char* json;
        const char* message;
    };
    // Each message is a fragment to look for, not the whole text, so wording around it may change.
    // The layer index and the field name are part of what must stay.
    const Bad bad[] = {
        {R"({})", "\"layers\""},
        {R"({"layers": [{"wave": "sinus"}]})", "layers[0]: unknown \"wave\" \"sinus\""},
        {R"({"layers": [{"wave": "sine", "frequency": 3}]})", "layers[0]: unknown field \"frequency\""},
        {R"({"layers": [{"freq": "Q9"}]})", "layers[0]: \"freq\""},
        {R"({"layers": [{"length": 0}]})", "layers[0]: \"length\" must be between"},
        {R"({"layers": [{}], "loop": 1})", "\"loop\" must be true or false"},
    };
    for (const Bad& b : bad) {
        std::vector<float> s;
        bool loops;
        std::string error;
        // The path is only a label for messages here: the JSON is already parsed, and no such file
        // has to exist.
        EXPECT_FALSE(SoundRecipe::Synthesize(nlohmann::json::parse(b.json), "sounds/x.json", s, loops, error)) << b.json;
        EXPECT_NE(error.find("sounds/x.json"), std::string::npos) << error;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
    // Each row is sound up to the one fault it is about, so that the reader gets as far as that
    // check. In the fourth, three plain notes count one beat each and run 3 against the 2 beats
    // allowed.
    const Bad badMusic[] = {
        {R"({"beats": 4, "instruments": {}, "parts": []})", "\"tempo\""},
        {R"({"tempo": 100, "beats": 4, "instruments": {"p": {"layers": [{}]}}, "parts": []})", "instruments.p: \"root\""},
        {R"({"tempo": 100, "beats": 4, "instruments": {"p": {"root": "C4", "layers": [{}]}}, "parts": [{"instrument": "q", "notes": ""}]})",
         "parts[0]: no instrument \"q\""},
        {R"({"tempo": 100, "beats": 2, "instruments": {"p": {"root": "C4", "layers": [{}]}}, "parts": [{"instrument": "p", "notes": "C4 D4 E4"}]})",
         "parts[0]: the notes run 3"},
        {R"({"tempo": 100, "beats": 4, "instruments": {"p": {"root": "C4", "layers": [{}]}}, "parts": [{"instrument": "p", "notes": "C4 X4"}]})",
         "\"X4\" is not a note"},
    };
    for (const Bad& b : badMusic) {
        MusicLoop m;
        std::string error;
        EXPECT_FALSE(m.Read(nlohmann::json::parse(b.json), "sounds/music_x.json", error)) << b.json;
        EXPECT_NE(error.find("sounds/music_x.json"), std::string::npos) << error;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

// Every shipped recipe synthesises to something audible, in range, and of a sensible length.
TEST(SoundRecipe, EveryShippedSoundIsAudibleAndInRange) {
    EngineConfig cfg;
    cfg.assetsDir = kAssets;
    Engine e(cfg);
    e.log().SetEcho(false);
    auto* audio = e.AddSystem(std::make_unique<AudioSystem>(e));
    std::string error;
    // Preload has to come before the lookups below, and a count of 0 stops the test with the
    // reason it gave.
    int n = audio->Preload(error);
    ASSERT_GT(n, 0) << error;
    int loops = 0, pieces = 0;
    for (auto& entry : fs::directory_iterator(kAssets / "sounds")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // True only for a match at position 0, so this is a prefix test. Music is looked up
        // through Music() and skips the clip checks, whose 5 s limit is meant for short sounds.
        if (name.rfind("music_", 0) == 0) {
            const MusicLoop* m = audio->Music(name);
            ASSERT_TRUE(m);
            EXPECT_GE(m->loopLength(), 4u * Mixer::kSampleRate);
            EXPECT_FALSE(m->notes().empty());
            ++pieces;
            continue;
        }
        // Clips go by the file's stem, so a file in this directory that gives no clip of that name
        // ends the test here.
        const SoundClip* c = audio->Clip(name);
        ASSERT_TRUE(c);
        EXPECT_GT(c->Peak(), 0.1f);
        EXPECT_LE(c->Peak(), 1.f);
        EXPECT_GE(c->seconds(), 0.03f);
        EXPECT_LE(c->seconds(), 5.f);
        loops += c->loops();
    }
    EXPECT_EQ(loops, 2) << "the river and the fire loop";
    // The names the game's code and docs/audio.md give the levels.
    for (const char* name : {"button", "travel", "badge", "panel", "win", "lose", "water", "steer", "crash", "drop_accepted",
                             "drop_rejected", "swipe", "fire_crackle", "arrow_release", "arrow_hit", "jump", "landing"})
        EXPECT_TRUE(fs::exists(kAssets / "sounds" / (std::string(name) + ".json"))) << name;
    EXPECT_EQ(pieces, 2) << "the map's and the levels' music";
}

}  // namespace
