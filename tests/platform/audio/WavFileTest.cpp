/*
 * Checks the WAV writer twice: called directly with a few known samples, and through the game
 * binary recording a whole headless run. Both cases read the file back with a small parser of
 * their own, so the writer is not judged by its own code. That parser accepts just the plain
 * 44-byte header, which pins the layout as well as the sound.
 */
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/Mixer.h"

namespace fs = std::filesystem;

namespace {

struct Wav {
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

// Takes only a file with a 16-byte format chunk and the data chunk right behind it, which puts
// "data" at offset 36 and the samples at 44. The size test comes first so that the comparisons
// never read past a short file. Fields are copied as they lie, so the host must be little-endian
// like the format.
bool ReadWav(const fs::path& path, Wav& w) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVEfmt ", 8) ||
        std::memcmp(b.data() + 36, "data", 4))
        return false;
    std::memcpy(&w.format, b.data() + 20, 2);
    std::memcpy(&w.channels, b.data() + 22, 2);
    std::memcpy(&w.rate, b.data() + 24, 4);
    std::memcpy(&w.bits, b.data() + 34, 2);
    uint32_t bytes = 0;
    std::memcpy(&bytes, b.data() + 40, 4);
    // The size in the header must match what really follows it, so a truncated file or a stale
    // size is refused.
    if (bytes != b.size() - 44) return false;
    w.samples.resize(bytes / 2);
    std::memcpy(w.samples.data(), b.data() + 44, bytes);
    return true;
}

TEST(WavFile, KeepsTheSamplesAsSixteenBitStereo) {
    fs::path f = fs::temp_directory_path() / ("bt-wav-" + std::to_string(::getpid()) + ".wav");
    std::string error;
    // Six values are three stereo frames, left and right in turn. Scaling is by 32768, so 0.5
    // gives 16384 and 0.25 gives 8192, while 1.5 and -2 stop at the limits of int16_t.
    ASSERT_TRUE(platform::WavFile::Write(f.string(), {0.f, 0.5f, -0.5f, 1.5f, -2.f, 0.25f}, 44100, error)) << error;
    Wav w;
    ASSERT_TRUE(ReadWav(f, w));
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.samples, (std::vector<int16_t>{0, 16384, -16384, 32767, -32768, 8192})) << "past full scale is held at it";
    fs::remove(f);
    EXPECT_FALSE(platform::WavFile::Write((fs::temp_directory_path() / "no-such-dir/x.wav").string(), {}, 44100, error));
    EXPECT_NE(error.find("no-such-dir/x.wav"), std::string::npos) << error;
}

// A headless ride of the shipped rafting level, its sound kept: as long as the run, never
// silent for long, and held below full scale.
TEST(WavFile, AHeadlessRideSoundsThroughoutAndStaysBelowFullScale) {
    fs::path dir = fs::temp_directory_path() / ("bt-wav-ride-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string cmd = std::string(BT_BINARY) + " --headless --scene Scene3 --seconds 11 --script " +
                      (fs::path(BT_TEST_DATA) / "scripts" / "rafting_lose.txt").string() + " --wav " + (dir / "ride.wav").string() +
                      " --settings " + (dir / "settings").string() + " 2>&1";
    std::string output;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
        // The exit code has to be 0. The command sends its error output to the same pipe, so a
        // failure shows all that was printed.
        ASSERT_EQ(pclose(p), 0) << output;
    }
    Wav w;
    ASSERT_TRUE(ReadWav(dir / "ride.wav", w)) << output;
    fs::remove_all(dir);
    const size_t frames = w.samples.size() / 2;
    // The length may be off by one frame of 1/60 s.
    EXPECT_NEAR(static_cast<double>(frames), 11.0 * platform::Mixer::kSampleRate, platform::Mixer::kSampleRate / 60.0);
    // Every half second has the river or the music in it; the loudest moment, the crash, is
    // still under the limiter's ceiling.
    const size_t half = platform::Mixer::kSampleRate / 2;
    int peak = 0;
    // Only whole half seconds are looked at; a shorter rest at the end is left out. Samples are
    // interleaved, so frame start lies at index 2 * start.
    for (size_t start = 0; start + half <= frames; start += half) {
        int windowPeak = 0;
        for (size_t i = 2 * start; i < 2 * (start + half); ++i) windowPeak = std::max(windowPeak, std::abs(static_cast<int>(w.samples[i])));
        EXPECT_GT(windowPeak, 0.02 * 32768) << "silent from " << static_cast<double>(start) / platform::Mixer::kSampleRate << " s";
        peak = std::max(peak, windowPeak);
    }
    // The extra 1 leaves room for rounding to 16 bits.
    EXPECT_LE(peak, static_cast<int>(platform::Mixer::kCeiling * 32768) + 1);
    EXPECT_GT(peak, 0.3 * 32768) << "the crash is heard";
}

}  // namespace
