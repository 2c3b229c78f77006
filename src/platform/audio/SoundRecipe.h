#pragma once
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

// A sound described in a few lines of JSON and synthesised at the mixer's rate: layers of
// oscillators or noise, each with its pitch glide, envelope and filters.
//
//   {"gain": 0.8, "loop": false, "layers": [
//     {"wave": "sine", "freq": [880, 440], "start": 0, "length": 0.2,
//      "attack": 0.005, "decay": 0.08, "sustain": 0, "release": 0.02,
//      "lowpass": 3000, "highpass": 100, "vibrato": [6, 0.3], "tremolo": [4, 0.5]}]}
//
// Waves: sine, triangle, square (with "duty"), saw, noise, crackle (sparse pops, "density"
// a second). "freq" is hertz or a note name ("A4"); a pair glides from one to the other.
class SoundRecipe {
public:
    struct Layer;

    // Reads and checks a recipe without making its samples; false with a message naming
    // `file` and the field at fault.
    static bool Read(const nlohmann::json& j, const std::string& file, SoundRecipe& out, std::string& error);
    // Frames the sound lasts at the mixer's rate.
    size_t frames() const { return frames_; }
    bool loops() const { return loops_; }
    // The samples, `frames()` of them.
    void Render(std::vector<float>& out) const;

    // Answers false with a message naming `file` and the field at fault.
    static bool Synthesize(const nlohmann::json& j, const std::string& file, std::vector<float>& out, bool& loops,
                           std::string& error);
    // Hertz of a "freq" value: a number or a note name.
    static bool Frequency(const nlohmann::json& v, double& hz);

private:
    std::shared_ptr<const std::vector<Layer>> layers_;
    size_t frames_ = 0, fade_ = 0;
    double gain_ = 1;
    bool loops_ = false;
};

}  // namespace platform
