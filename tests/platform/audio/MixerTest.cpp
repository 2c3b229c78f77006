/*
 * Checks the mixer alone, with no engine or device: each test plays clips or a music loop, pulls
 * frames and compares them with values worked out by hand. Flat clips make that possible, since a
 * change in the output then comes from gain, pan, a fade or the clip's end. Times are turned into
 * frames at 44100 a second, so 0.01 s is 441 frames. The last two tests give the same commands to
 * two mixers, one that mixes and one that skips, and require them to agree exactly.
 */
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/MusicLoop.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundRecipe.h"

using namespace platform;
using Channel = Mixer::Channel;

namespace {

// Mixes `frames` in uneven pieces, as a device would ask, and answers the interleaved output.
std::vector<float> MixFrames(Mixer& m, int frames, int piece = 173) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    for (int done = 0; done < frames;) {
        int n = std::min(piece, frames - done);
        m.Mix(out.data() + 2 * done, n);
        done += n;
    }
    return out;
}

// The bounds count floats, not frames: frame f begins at 2 * f. The upper bound is cut to the
// vector's size, and an empty range gives 0.
float Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

// One value per frame, the same everywhere, so the level heard does not depend on where in the
// clip a voice stands.
SoundClip Constant(float value, int frames) { return SoundClip(std::vector<float>(static_cast<size_t>(frames), value)); }

TEST(Mixer, VoicesSoundAtTheirGainPanAndChannelLevel) {
    struct Case {
        const char* what;
        float value, gain, pan, channelGain;
        Channel channel;
        // Value times gain times channel gain, with pan lowering the far side alone: half right at
        // 0.4 gives 0.4 * (1 - 0.5) = 0.2 on the left and the full 0.4 on the right.
        float left, right;
    };
    const Case cases[] = {
        {"centred at full gain", 0.5f, 1, 0, 1, Channel::Effects, 0.5f, 0.5f},
        {"half gain", 0.5f, 0.5f, 0, 1, Channel::Effects, 0.25f, 0.25f},
        {"panned hard left", 0.4f, 1, -1, 1, Channel::Effects, 0.4f, 0},
        {"panned half right", 0.4f, 1, 0.5f, 1, Channel::Effects, 0.2f, 0.4f},
        {"quiet music channel", 0.6f, 1, 0, 0.35f, Channel::Music, 0.21f, 0.21f},
        {"negative samples", -0.3f, 1, 0, 1, Channel::Effects, -0.3f, -0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        // No fade time is given, so the gain must hold from frame 0, which is one of the frames
        // checked.
        m.SetChannelGain(c.channel, c.channelGain);
        SoundClip clip = Constant(c.value, 2000);
        // Pitch stands between gain and pan here, unlike the order of the case's fields.
        ASSERT_NE(m.Play(clip, c.channel, c.gain, 1, c.pan), 0u);
        std::vector<float> out = MixFrames(m, 1000);
        for (int f : {0, 1, 500, 999}) {
            // Within a 16-bit step.
            EXPECT_NEAR(out[2 * f], c.left, 4e-5f) << "frame " << f;
            EXPECT_NEAR(out[2 * f + 1], c.right, 4e-5f) << "frame " << f;
        }
    }
}

TEST(Mixer, VoicesAddUpAndTheSumNeverPassesTheCeiling) {
    Mixer m;
    SoundClip a = Constant(0.3f, 4000), b = Constant(0.2f, 4000);
    m.Play(a, Channel::Effects);
    m.Play(b, Channel::Effects);
    std::vector<float> two = MixFrames(m, 100);
    EXPECT_NEAR(two[0], 0.5f, 4e-5f);
    // Index 199 is the right side of frame 99, the last one mixed.
    EXPECT_NEAR(two[199], 0.5f, 4e-5f);

    // Sixteen loud voices, full-scale sines and constants, would sum far past 1.
    Mixer loud;
    std::vector<float> sine(44100);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = std::sin(static_cast<float>(i) * 0.05f);
    SoundClip s(sine), k = Constant(0.9f, 44100);
    // Odd voices are sines, even ones constants; the pans run left, centre, right in turn. The
    // constants alone would give 5 * 0.9 = 4.5 on each side. At the highest pitch, 1.15, a clip
    // lasts some 38000 frames, so all sixteen voices sound through the 20000 mixed.
    for (int i = 0; i < 16; ++i) loud.Play(i % 2 ? s : k, Channel::Effects, 1, 1 + 0.01f * static_cast<float>(i), i % 3 - 1.f);
    std::vector<float> out = MixFrames(loud, 20000);
    EXPECT_LE(Peak(out), Mixer::kCeiling + 1e-6f);
    // Held under the ceiling, not silenced.
    EXPECT_GT(Peak(out), 0.8f * Mixer::kCeiling);
}

TEST(Mixer, AVoiceEndsOnTheFrameItsClipEnds) {
    struct Case {
        float pitch;
        // It is the largest frame f with f * pitch below 441: 220 * 2 = 440, and 881 * 0.5 =
        // 440.5.
        int lastFrame;  // the last frame with sound
    };
    // 441 frames (10 ms): at pitch 2 every other sample, at pitch 0.5 each twice.
    const Case cases[] = {{1, 440}, {2, 220}, {0.5f, 881}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        Mixer m;
        SoundClip clip = Constant(0.25f, 441);
        uint32_t id = m.Play(clip, Channel::Effects, 1, c.pitch);
        // Mixes frames 0 to lastFrame - 1, so the next call begins exactly on the last frame with
        // sound.
        std::vector<float> out = MixFrames(m, c.lastFrame, 97);
        EXPECT_TRUE(m.IsPlaying(id));
        std::vector<float> rest = MixFrames(m, 1 + 300, 97);
        EXPECT_GT(rest[0], 0.f) << "the last frame sounds";
        EXPECT_FALSE(m.IsPlaying(id));
        // Index 2 is the left side of the second frame, the first one after the clip's end.
        EXPECT_EQ(Peak(rest, 2), 0.f) << "silent from the frame after";
        EXPECT_EQ(m.ActiveVoices(), 0);
    }
}

TEST(Mixer, LoopsRunOnAndStopsFadeWithoutAClick) {
    Mixer m;
    SoundClip clip = Constant(0.5f, 100);
    uint32_t id = m.Play(clip, Channel::Effects, 1, 1, 0, true);
    // Ten times round the 100 frame clip; a voice that did not loop would be long silent.
    std::vector<float> out = MixFrames(m, 1000);
    EXPECT_NEAR(out[2 * 999], 0.5f, 4e-5f);
    EXPECT_TRUE(m.IsPlaying(id));

    m.Stop(id, 0.01f);  // 441 frames
    out = MixFrames(m, 600);
    float previous = 0.5f, biggestStep = 0;
    // The fade must never rise, nor drop by 0.01 in one frame. An even fall from 0.5 over 441
    // frames takes about 0.0011 a frame, while a cut would show as a step of 0.5.
    for (int f = 0; f < 600; ++f) {
        EXPECT_LE(out[2 * f], previous + 1e-6f) << "frame " << f;
        biggestStep = std::max(biggestStep, previous - out[2 * f]);
        previous = out[2 * f];
    }
    EXPECT_EQ(out[2 * 450], 0.f);
    EXPECT_LT(biggestStep, 0.01f);
    EXPECT_FALSE(m.IsPlaying(id));
}

TEST(Mixer, ChannelGainFadesAndPauseHoldsTheVoiceWhereItIs) {
    Mixer m;
    SoundClip clip = Constant(0.5f, 10000);
    uint32_t id = m.Play(clip, Channel::Effects);
    m.SetChannelGain(Channel::Effects, 0, 0.01f);
    std::vector<float> out = MixFrames(m, 600);
    EXPECT_NEAR(out[0], 0.5f, 0.01f);
    // About half of the 441 frame fade is done at frame 220, so 0.5 has come down to 0.25.
    EXPECT_NEAR(out[2 * 220], 0.25f, 0.01f);
    EXPECT_EQ(out[2 * 500], 0.f);
    EXPECT_TRUE(m.IsPlaying(id)) << "a silent channel keeps its voices";
    m.SetChannelGain(Channel::Effects, 1);

    m.SetPaused(true);
    out = MixFrames(m, 20000);
    // Faded out within 10 ms, without a jump, then silent while the voice waits.
    for (int f = 1; f < 441; ++f) EXPECT_LE(std::fabs(out[2 * f] - out[2 * f - 2]), 0.01f) << "frame " << f;
    EXPECT_EQ(Peak(out, 2 * 441), 0.f);
    EXPECT_TRUE(m.IsPlaying(id));
    // Both sides carry the same signal, so half the count of non-zero floats is the number of
    // frames heard while pausing.
    const int fading = static_cast<int>(std::count_if(out.begin(), out.end(), [](float x) { return x != 0; })) / 2;
    EXPECT_GT(fading, 0);
    m.SetPaused(false);
    out = MixFrames(m, 10000);
    EXPECT_LT(std::fabs(out[0]), 0.01f) << "fades back in";
    EXPECT_NEAR(out[2 * 1000], 0.5f, 4e-5f);
    // 600 frames were played before the pause and a few while it faded (the pieces mixed then
    // in full); the rest follow, none lost to the 20000 paused frames.
    int last = 0;
    // The clip is flat and not zero, so the last frame that is not silent shows where it ended.
    for (int f = 0; f < 10000; ++f)
        if (out[2 * f] != 0) last = f;
    EXPECT_LE(last + 1, 10000 - 600 - fading);
    // The allowance of 441 covers frames that pass unheard: the piece in which the fade ends is
    // mixed to its end, so the voice moves on a little in silence.
    EXPECT_GE(last + 1, 10000 - 600 - fading - 441);
}

TEST(Mixer, AFullMixerGivesUpItsOldestOneShotButNeverALoop) {
    Mixer m;
    SoundClip clip = Constant(0.01f, 100000);
    const int effects = Mixer::kMaxVoices - Mixer::kMaxMusicVoices;
    // Started first, so it is the oldest voice of all: giving up simply the oldest would take it.
    uint32_t loop = m.Play(clip, Channel::Effects, 1, 1, 0, true);
    std::vector<uint32_t> ids;
    // Counts from 1 because the loop already holds one of the places. Nothing is mixed in this
    // test, so no voice can end by itself.
    for (int i = 1; i < effects; ++i) ids.push_back(m.Play(clip, Channel::Effects));
    EXPECT_EQ(m.ActiveVoices(), effects);
    uint32_t extra = m.Play(clip, Channel::Effects);
    EXPECT_NE(extra, 0u);
    EXPECT_EQ(m.ActiveVoices(), effects);
    EXPECT_TRUE(m.IsPlaying(loop));
    EXPECT_FALSE(m.IsPlaying(ids.front()));
    EXPECT_TRUE(m.IsPlaying(ids.back()));
}

TEST(Mixer, MusicNotesStartOnTheirFramesAndTheLoopRepeats) {
    // 120 beats a minute, 2 beats: a 1 s loop with notes on 0 and 0.5 s.
    nlohmann::json j = nlohmann::json::parse(R"({
      "tempo": 120, "beats": 2,
      "instruments": {"tone": {"root": "A4", "layers": [{"wave": "square", "freq": "A4", "length": 0.1, "attack": 0.0005, "release": 0}]}},
      "parts": [{"instrument": "tone", "notes": "A4 A5"}]})");
    MusicLoop loop;
    std::string error;
    ASSERT_TRUE(loop.Read(j, "test", error)) << error;
    // 2 beats at 120 a minute last 1 s, which is 44100 frames.
    ASSERT_EQ(loop.loopLength(), 44100u);
    ASSERT_EQ(loop.notes().size(), 2u);
    EXPECT_FLOAT_EQ(loop.notes()[1].pitch, 2.f);

    Mixer m;
    m.SetChannelGain(Channel::Music, 1);
    m.PlayMusic(&loop, 0);
    // Two full rounds and 100 frames more, enough to hear the third round begin at frame 88200.
    std::vector<float> out = MixFrames(m, 2 * 44100 + 100, 512);
    auto sounds = [&](int from, int to) { return Peak(out, 2 * static_cast<size_t>(from), 2 * static_cast<size_t>(to)) > 0.1f; };
    // In frames, the clip's 0.1 s and the beat's 0.5 s.
    const int tone = 4410, half = 22050;
    for (int start : {0, 44100, 88200}) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(sounds(start, start + 40));
        EXPECT_FALSE(sounds(start + tone + 5, start + half)) << "silent between the notes";
        // The third start has just 100 frames of output behind it, so its second note is not
        // checked. The silence check above still passes there, as Peak finds no samples in that
        // range.
        if (start + half < 88200) {
            EXPECT_FALSE(sounds(start + half - 30, start + half));
            EXPECT_TRUE(sounds(start + half, start + half + 40));
            // An octave up plays the clip twice as fast: half as long.
            EXPECT_FALSE(sounds(start + half + tone / 2 + 5, start + 44100));
        }
    }
    m.PlayMusic(nullptr, 0.01f);
    out = MixFrames(m, 44100);
    // From frame 1000 on, well after the 441 frame fade.
    EXPECT_EQ(Peak(out, 2000), 0.f);
    EXPECT_EQ(m.ActiveVoices(Channel::Music), 0);
}

// A note, then a chord, over two beats.
nlohmann::json TwoBeatTune() {
    return nlohmann::json::parse(R"({
      "tempo": 240, "beats": 2,
      "instruments": {"tone": {"root": "A4", "layers": [{"wave": "square", "freq": "A4", "length": 0.12}]}},
      "parts": [{"instrument": "tone", "notes": "A4 E5+A5"}]})");
}

// A run nobody hears skips the samples: every voice must still end, every note start and
// every fade land on the same frame as when mixed, or a silent replay would differ.
TEST(Mixer, SkippingKeepsTheVoicesAndFadesOfMixing) {
    MusicLoop loop;
    std::string error;
    ASSERT_TRUE(loop.Read(TwoBeatTune(), "test", error)) << error;
    SoundClip shot = Constant(0.2f, 3001), hum = Constant(0.1f, 517), blip = Constant(0.3f, 5);
    Mixer mixed, skipped;
    // Set before anything plays, so that no clip is started the ordinary way first.
    skipped.SetDeferredSamples(true);
    std::vector<float> out(2 * Mixer::kBlock);
    // One list for each mixer, since nothing here requires both to hand out the same ids.
    std::vector<uint32_t> ids[2];
    int i = 0;
    for (Mixer* m : {&mixed, &skipped}) {
        auto& v = ids[i++];
        v.push_back(m->Play(shot, Channel::Effects, 1, 1.37f));
        v.push_back(m->Play(hum, Channel::Effects, 1, 0.61f, 0, true));
        // 7.5 samples a frame on a clip of 5 goes past the end at least once in each frame, so
        // stepping back by one length would not always be enough.
        v.push_back(m->Play(blip, Channel::Effects, 1, 7.5f, 0, true));  // faster than its own length
        v.push_back(m->Play(shot, Channel::Effects, 1, 0.5f));
        m->SetChannelGain(Channel::Effects, 0.3f, 0.05f);
        m->PlayMusic(&loop, 0.2f);
    }
    for (int block = 0; block < 200; ++block) {
        SCOPED_TRACE(block);
        // Sizes run from 97 to 996 frames, so events fall at changing places in a piece. The
        // buffer holds kBlock frames, which must not be less than the largest piece.
        const int n = 97 + (block * 37) % 900;
        for (Mixer* m : {&mixed, &skipped}) {
            // Commands reach both mixers before the piece is mixed or skipped, so that they take
            // effect on the same frame.
            if (block == 20) m->Stop(m == &mixed ? ids[0][1] : ids[1][1], 0.03f);
            if (block == 30) m->SetPaused(true);
            if (block == 34) m->SetPaused(false);
            if (block == 60) m->PlayMusic(nullptr, 0.1f);
        }
        mixed.Mix(out.data(), n);
        skipped.Skip(n);
        ASSERT_EQ(mixed.ActiveVoices(Channel::Effects), skipped.ActiveVoices(Channel::Effects));
        ASSERT_EQ(mixed.ActiveVoices(Channel::Music), skipped.ActiveVoices(Channel::Music));
        for (size_t k = 0; k < ids[0].size(); ++k) ASSERT_EQ(mixed.IsPlaying(ids[0][k]), skipped.IsPlaying(ids[1][k]));
        // Compared exactly, not nearly: skipping has to move a fade through the same float values
        // as mixing.
        ASSERT_EQ(mixed.channelGain(Channel::Effects), skipped.channelGain(Channel::Effects));
    }
    // The one-shot has ended and the loop goes on, so the comparisons above covered both kinds of
    // voice.
    EXPECT_FALSE(mixed.IsPlaying(ids[0][0]));
    EXPECT_TRUE(mixed.IsPlaying(ids[0][2]));
}

// A windowed run plays through the null device until the sound card answers; from then on the
// card hears what a mixer that had mixed all along would play (below the limiter, whose
// envelope a skipping mixer does not keep).
TEST(Mixer, ACardTakingOverASkippingMixerHearsWhatMixingAllAlongGives) {
    MusicLoop loop;
    std::string error;
    ASSERT_TRUE(loop.Read(TwoBeatTune(), "test", error)) << error;
    SoundRecipe tone;
    ASSERT_TRUE(SoundRecipe::Read(nlohmann::json::parse(R"({"layers": [{"wave": "sine", "freq": 441, "length": 0.6}]})"),
                                  "tone.json", tone, error))
        << error;
    // Two clips of one recipe, because a clip keeps its own samples: sharing one would let the
    // mixing side make them for the other.
    SoundClip shot = Constant(0.2f, 30001), hum = Constant(0.1f, 517), toneForMixed(tone, false), toneForSkipped(tone, false);
    Mixer mixed, skipped;
    skipped.SetDeferredSamples(true);
    for (Mixer* m : {&mixed, &skipped}) {
        m->Play(shot, Channel::Effects, 1, 1.37f);
        m->Play(hum, Channel::Effects, 0.5f, 0.61f, 0.3f, true);
        m->Play(m == &mixed ? toneForMixed : toneForSkipped, Channel::Effects, 0.25f);
        m->SetChannelGain(Channel::Music, 0.2f);
        m->PlayMusic(&loop, 0.2f);
    }
    std::vector<float> scratch(2 * 5000);
    // The handover at frame 5000 comes while the shot, hum and tone are all part way through.
    mixed.Mix(scratch.data(), 5000);
    skipped.Skip(5000);
    EXPECT_FALSE(toneForSkipped.ready());
    // Has to happen before the skipping mixer is first asked to mix, as the tone has no samples
    // until then.
    skipped.MakeDeferredSamples();
    // Made here, on the caller's thread: the card's thread never synthesises.
    EXPECT_TRUE(toneForSkipped.ready());
    // Both are pulled in the same pieces. The shot, 30001 samples at pitch 1.37, ends near frame
    // 21900 and so within this stretch, which compares its end as well.
    const std::vector<float> a = MixFrames(mixed, 20000), b = MixFrames(skipped, 20000);
    // Two silent outputs would be equal too, so the sound is checked first.
    EXPECT_GT(Peak(a), 0.05f);
    EXPECT_EQ(a, b);
}

}  // namespace
