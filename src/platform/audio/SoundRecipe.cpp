/*
 * Turns JSON recipes into mono float samples. Read checks the recipe first, with ReadLayer filling
 * one Layer per entry, and works out the frame counts. Render later lets RenderLayer add each
 * layer into one zeroed buffer, folds a loop's tail over its head and applies the overall gain.
 * Synthesize does both in one call. Noise comes from seeded generators, so a recipe gives the same
 * samples each time.
 */
#include "platform/audio/SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/Mixer.h"
#include "platform/audio/MusicLoop.h"

namespace platform {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = Mixer::kSampleRate;

// ReadLayer casts an index in kWaves to this type, so both must list the waves in the same order.
enum class Wave { Sine, Triangle, Square, Saw, Noise, Crackle };

}  // namespace

// Times are in seconds and frequencies in hertz; f0 to f1 and lp0 to lp1 are the ends of a glide.
// These values stand for fields the recipe leaves out, and a 0 in lp0, highpass, decay or a depth
// switches that stage off.
struct SoundRecipe::Layer {
    std::string wave = "sine";
    Wave kind = Wave::Sine;
    double f0 = 440, f1 = 440;
    double start = 0, length = 0.2;
    double attack = 0.002, decay = 0, sustain = 0, release = 0.01;
    double gain = 1;
    double lp0 = 0, lp1 = 0, highpass = 0;
    double vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    double duty = 0.5, density = 30;
    uint32_t seed = 1;
};

namespace {

using Layer = SoundRecipe::Layer;

// A missing key succeeds and leaves the caller's default in place, so optional fields need no test
// of their own. On a range error `out` already holds the refused value, so callers must give up on
// false.
bool Number(const nlohmann::json& j, const char* key, double& out, std::string& error, const std::string& where,
            double lo = -1e9, double hi = 1e9) {
    if (!j.contains(key)) return true;
    const auto& v = j.at(key);
    if (!v.is_number()) {
        error = where + ": \"" + key + "\" must be a number";
        return false;
    }
    out = v.get<double>();
    if (out < lo || out > hi) {
        error = where + ": \"" + key + "\" must be between " + std::to_string(lo) + " and " + std::to_string(hi);
        return false;
    }
    return true;
}

bool Pair(const nlohmann::json& j, const char* key, double& a, double& b, std::string& error, const std::string& where) {
    if (!j.contains(key)) return true;
    const auto& v = j.at(key);
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        a = v[0].get<double>();
        b = v[1].get<double>();
        return true;
    }
    error = where + ": \"" + key + "\" must be a pair of numbers";
    return false;
}

bool ReadLayer(const nlohmann::json& j, const std::string& where, Layer& l, std::string& error) {
    if (!j.is_object()) {
        error = where + ": must be an object";
        return false;
    }
    static const char* kKnown[] = {"wave", "freq", "start", "length", "attack", "decay", "sustain", "release", "gain",
                                   "lowpass", "highpass", "vibrato", "tremolo", "duty", "density", "seed"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return it.key() == k; }) == std::end(kKnown)) {
            error = where + ": unknown field \"" + it.key() + "\"";
            return false;
        }
    if (j.contains("wave")) {
        if (!j["wave"].is_string()) {
            error = where + ": \"wave\" must be a text";
            return false;
        }
        l.wave = j["wave"].get<std::string>();
        static const char* kWaves[] = {"sine", "triangle", "square", "saw", "noise", "crackle"};
        auto w = std::find_if(std::begin(kWaves), std::end(kWaves), [&](const char* w) { return l.wave == w; });
        l.kind = static_cast<Wave>(w - std::begin(kWaves));
        if (w == std::end(kWaves)) {
            error = where + ": unknown \"wave\" \"" + l.wave + "\" (sine, triangle, square, saw, noise, crackle)";
            return false;
        }
    }
    if (j.contains("freq")) {
        const auto& f = j["freq"];
        // A pair is read end by end. An array of another size goes to Frequency whole, which
        // refuses it as neither number nor text.
        bool ok = f.is_array() && f.size() == 2 ? SoundRecipe::Frequency(f[0], l.f0) && SoundRecipe::Frequency(f[1], l.f1)
                                                : SoundRecipe::Frequency(f, l.f0);
        if (!f.is_array()) l.f1 = l.f0;
        if (!ok || l.f0 <= 0 || l.f1 <= 0 || l.f0 > 20000 || l.f1 > 20000) {
            error = where + ": \"freq\" must be hertz (up to 20000), a note name such as \"A4\", or a pair of them";
            return false;
        }
    }
    if (j.contains("lowpass")) {
        if (j["lowpass"].is_array()) {
            if (!Pair(j, "lowpass", l.lp0, l.lp1, error, where)) return false;
        } else {
            if (!Number(j, "lowpass", l.lp0, error, where, 1, 20000)) return false;
            l.lp1 = l.lp0;
        }
    }
    double seed = 1;
    bool ok = Number(j, "start", l.start, error, where, 0, 60) && Number(j, "length", l.length, error, where, 0.001, 60) &&
              Number(j, "attack", l.attack, error, where, 0, 60) && Number(j, "decay", l.decay, error, where, 0, 60) &&
              Number(j, "sustain", l.sustain, error, where, 0, 1) && Number(j, "release", l.release, error, where, 0, 60) &&
              Number(j, "gain", l.gain, error, where, 0, 4) && Number(j, "highpass", l.highpass, error, where, 0, 20000) &&
              Pair(j, "vibrato", l.vibRate, l.vibDepth, error, where) && Pair(j, "tremolo", l.tremRate, l.tremDepth, error, where) &&
              Number(j, "duty", l.duty, error, where, 0.01, 0.99) && Number(j, "density", l.density, error, where, 0, 20000) &&
              Number(j, "seed", seed, error, where, 0, 4e9);
    // Setting the low bit keeps the generator's state from being 0, where xorshift would stick;
    // the odd multiplier in RenderLayer keeps it odd. Seeds 2 and 3 therefore give the same noise.
    l.seed = static_cast<uint32_t>(seed) | 1u;
    return ok;
}

// One cycle of a sine, looked up with interpolation: synthesis at start-up stays cheap.
class SineTable {
public:
    static constexpr int kSize = 4096;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) t_[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
    }
    // `phase` in cycles, 0 <= phase < 1.
    float operator()(double phase) const {
        double x = phase * kSize;
        int i = static_cast<int>(x);
        float f = static_cast<float>(x - i);
        return t_[i] + (t_[i + 1] - t_[i]) * f;
    }

private:
    // The extra entry lets a phase just under 1 read t_[i + 1]: 0.9999 gives x = 4095.59 and uses
    // entries 4095 and 4096.
    float t_[kSize + 1];
};

const SineTable& Sine() {
    static const SineTable table;
    return table;
}

double Wrap(double phase) { return phase - std::floor(phase); }

// Adds one layer into `out`, which is long enough.
void RenderLayer(const Layer& l, std::vector<float>& out) {
    const SineTable& sine = Sine();
    const size_t first = static_cast<size_t>(std::llround(l.start * kRate));
    // Frames are cut to the room left in `out`, and a layer starting past the end gets 0; the
    // inner min stops the unsigned subtraction from wrapping. With 1000 frames in `out`, a start
    // at 800 leaves at most 200.
    const size_t n = std::min(static_cast<size_t>(std::llround(l.length * kRate)), out.size() - std::min(out.size(), first));
    uint32_t rng = l.seed * 2654435761u;
    auto noise = [&rng] {  // xorshift: the same sound on every run
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return static_cast<float>(rng) / 2147483648.f - 1.f;
    };
    double phase = 0, vibPhase = 0, tremPhase = 0;
    float lp = 0, hp = 0;
    // The floor keeps the division by attackFrames valid for an attack of 0 and still ramps up
    // from silence.
    const double attackFrames = std::max(l.attack, 0.0005) * kRate;
    // The release is counted back from frame n - 1, so a layer cut short by the recipe's length
    // still fades out.
    const double relFrames = std::min(l.release, l.length) * kRate;
    // Glides are exponential: a ratio a frame.
    const double frames = l.length * kRate;
    // Multiplying by this each frame covers equal musical intervals in equal times: 880 to 440 Hz
    // passes 622 Hz halfway, not 660. It spans the layer's full length, so cutting n short does
    // not speed up the glide.
    const double fRatio = std::pow(l.f1 / l.f0, 1.0 / frames);
    const double lpRatio = l.lp0 > 0 ? std::pow(l.lp1 / l.lp0, 1.0 / frames) : 1;
    double f = l.f0, fc = l.lp0;
    float lpA = fc > 0 ? static_cast<float>(1 - std::exp(-kTwoPi * fc / kRate)) : 0;
    const float hpA = static_cast<float>(1 - std::exp(-kTwoPi * l.highpass / kRate));
    // The decay falls by the same factor every frame after the attack.
    const double decayStep = l.decay > 0 ? std::exp(-1.0 / (l.decay * kRate)) : 1;
    // Starts at full and falls to about 0.37 after l.decay seconds, which is thus a time constant,
    // not the time to reach the sustain level. With sustain 0.5 the envelope is then about 0.68.
    double decay = 1;
    const double crackle = l.density / kRate;
    for (size_t i = 0; i < n; ++i) {
        double fi = f;
        f *= fRatio;
        if (l.vibDepth != 0) {
            // Depth is in semitones: 0.3 swings the pitch by a factor of up to 2^0.025, about
            // 1.017, either way. f itself is left alone, so the glide does not drift.
            fi *= std::exp2(l.vibDepth / 12.0 * sine(vibPhase));
            vibPhase = Wrap(vibPhase + l.vibRate / kRate);
        }
        // Phase is accumulated rather than computed from the time, so a changing pitch causes no
        // jump in the wave.
        phase = Wrap(phase + fi / kRate);
        float s = 0;
        switch (l.kind) {
            case Wave::Sine: s = sine(phase); break;
            case Wave::Triangle: s = static_cast<float>(4 * std::fabs(phase - 0.5) - 1); break;
            case Wave::Square: s = phase < l.duty ? 0.8f : -0.8f; break;
            case Wave::Saw: s = static_cast<float>(0.8 * (2 * phase - 1)); break;
            case Wave::Noise: s = noise(); break;
            // The first draw decides whether a pop falls on this frame, the second sets its
            // height. With density 30, about 30 frames in a second pass the test.
            case Wave::Crackle: s = (noise() + 1) * 0.5f < crackle ? noise() : 0.f; break;
        }
        if (fc > 0) {
            // A gliding cut-off is worked out again every 32 frames: close enough to hear no steps.
            if (lpRatio != 1 && (i & 31) == 0) {
                fc = l.lp0 * std::pow(lpRatio, static_cast<double>(i));
                lpA = static_cast<float>(1 - std::exp(-kTwoPi * fc / kRate));
            }
            lp += lpA * (s - lp);
            s = lp;
        }
        if (l.highpass > 0) {
            hp += hpA * (s - hp);
            s -= hp;
        }
        const double at = static_cast<double>(i);
        double env = at < attackFrames ? at / attackFrames : 1;
        // With no decay the level stays full after the attack, and sustain has no effect.
        if (l.decay > 0 && at >= attackFrames) {
            env *= l.sustain + (1 - l.sustain) * decay;
            decay *= decayStep;
        }
        // The release reaches silence on the layer's last frame.
        if (relFrames > 0 && static_cast<double>(n - 1 - i) < relFrames) env *= static_cast<double>(n - 1 - i) / relFrames;
        // Starts at full level; a depth of 0.5 dips to 0.5 half a cycle later.
        if (l.tremDepth != 0) {
            // 1 - depth * (1 - cos) / 2, with the cosine a quarter cycle on from the sine.
            env *= 1 - l.tremDepth * 0.5 * (1 - sine(Wrap(tremPhase + 0.25)));
            tremPhase = Wrap(tremPhase + l.tremRate / kRate);
        }
        out[first + i] += static_cast<float>(s * env * l.gain);
    }
}

}  // namespace

bool SoundRecipe::Frequency(const nlohmann::json& v, double& hz) {
    if (v.is_number()) {
        hz = v.get<double>();
        return true;
    }
    int note = 0;
    if (v.is_string() && MusicLoop::NoteNumber(v.get<std::string>(), note)) {
        // Note 69 is A4 at 440 Hz and 12 notes double the pitch: C4 is 60, giving 440 * 2^(-9/12),
        // about 261.6 Hz.
        hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        return true;
    }
    return false;
}

bool SoundRecipe::Read(const nlohmann::json& j, const std::string& file, SoundRecipe& out, std::string& error) {
    out = SoundRecipe{};
    if (!j.is_object()) {
        error = file + ": a sound must be an object";
        return false;
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) {
        error = file + ": \"layers\" must be a list of at least one layer";
        return false;
    }
    double gain = 1, crossfade = 0.05, length = 0;
    if (!Number(j, "gain", gain, error, file, 0, 4) || !Number(j, "crossfade", crossfade, error, file, 0, 5) ||
        !Number(j, "length", length, error, file, 0, 60))
        return false;
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) {
            error = file + ": \"loop\" must be true or false";
            return false;
        }
        out.loops_ = j["loop"].get<bool>();
    }
    // Copies of a recipe share this list, which is not changed once it is stored.
    auto layers = std::make_shared<std::vector<Layer>>();
    double end = 0;
    for (size_t i = 0; i < j["layers"].size(); ++i) {
        Layer l;
        if (!ReadLayer(j["layers"][i], file + ": layers[" + std::to_string(i) + "]", l, error)) return false;
        end = std::max(end, l.start + l.length);
        layers->push_back(l);
    }
    // A missing or zero length means the recipe lasts until its last layer ends.
    if (length <= 0) length = end;
    out.frames_ = static_cast<size_t>(std::llround(length * kRate));
    // A loop is made longer by its crossfade, and the tail is laid over the head, so the seam
    // joins like any other moment of the sound.
    out.fade_ = out.loops_ ? std::min(static_cast<size_t>(crossfade * kRate), out.frames_ / 2) : 0;
    out.gain_ = gain;
    out.layers_ = std::move(layers);
    return true;
}

void SoundRecipe::Render(std::vector<float>& out) const {
    out.assign(frames_ + fade_, 0.f);
    if (layers_)
        for (const Layer& l : *layers_) RenderLayer(l, out);
    // With frames_ 100 and fade_ 10, frame 0 becomes frame 100 of the longer sound, which
    // naturally follows frame 99 where the loop wraps; frame 5 is half tail, half head. The tail
    // carries only layers that run past frames_.
    for (size_t i = 0; i < fade_; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(fade_);
        out[i] = out[i] * w + out[frames_ + i] * (1 - w);
    }
    out.resize(frames_);
    for (float& s : out) s *= static_cast<float>(gain_);
}

bool SoundRecipe::Synthesize(const nlohmann::json& j, const std::string& file, std::vector<float>& out, bool& loops,
                             std::string& error) {
    out.clear();
    loops = false;
    SoundRecipe r;
    if (!Read(j, file, r, error)) return false;
    loops = r.loops();
    r.Render(out);
    return true;
}

}  // namespace platform
