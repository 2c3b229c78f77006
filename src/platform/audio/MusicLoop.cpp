/*
 * Turns a JSON piece of music into a list of timed notes sorted by start. Read converts beats to
 * frames at the mixer's sample rate, builds a clip for each instrument, and expands each part's
 * text into notes that point at those clips, pitched by their distance from the instrument's root.
 * The loop owns the clips, so its notes are good only while it lives.
 */
#include "platform/audio/MusicLoop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/audio/Mixer.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/services/TextFile.h"

namespace platform {

// Takes a letter, an optional # or b, an optional minus and exactly one digit, so "C10" is
// refused. F#3 is 5 + 1 + 12 * 4 = 54, and Bb5 is 11 - 1 + 12 * 6 = 82. `out` is written only on
// success.
bool MusicLoop::NoteNumber(const std::string& name, int& out) {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return false;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return false;
    int n = kSteps[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') n += 1, ++i;
    else if (name[i] == 'b') n -= 1, ++i;
    if (i >= name.size()) return false;
    bool negative = name[i] == '-';
    if (negative) ++i;
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    int octave = (name[i] - '0') * (negative ? -1 : 1);
    out = n + 12 * (octave + 1);  // C4 is 60
    return true;
}

size_t MusicLoop::bytes() const {
    size_t b = sizeof(*this) + notes_.capacity() * sizeof(Note);
    for (auto& c : instruments_) b += c->bytes() + sizeof(SoundClip);
    return b;
}

// data() is called for its effect alone: it has the samples made ahead of mixing.
void MusicLoop::Prepare() const {
    for (auto& c : instruments_) c->data();
}

// Stops at the first error with the members partly filled, so the loop is usable only after true.
// Notes and instruments are appended, so each object should be read once.
bool MusicLoop::Read(const nlohmann::json& j, const std::string& file, std::string& error) {
    auto fail = [&](const std::string& m) {
        error = file + ": " + m;
        return false;
    };
    if (!j.is_object()) return fail("music must be an object");
    if (!j.contains("tempo") || !j["tempo"].is_number() || j["tempo"].get<double>() <= 0)
        return fail("\"tempo\" must be beats a minute, above 0");
    if (!j.contains("beats") || !j["beats"].is_number() || j["beats"].get<double>() <= 0)
        return fail("\"beats\" must be the loop's length in beats, above 0");
    const double beat = 60.0 / j["tempo"].get<double>();
    const double beats = j["beats"].get<double>();
    // At tempo 120 a beat is 0.5 s or 22050 frames, so 16 beats make 352800.
    loopLength_ = static_cast<uint32_t>(std::llround(beats * beat * Mixer::kSampleRate));
    gain_ = j.contains("gain") && j["gain"].is_number() ? j["gain"].get<float>() : 1.f;

    std::map<std::string, std::pair<const SoundClip*, int>> instruments;
    if (!j.contains("instruments") || !j["instruments"].is_object()) return fail("\"instruments\" must name at least one recipe");
    for (auto it = j["instruments"].begin(); it != j["instruments"].end(); ++it) {
        const std::string where = file + ": instruments." + it.key();
        nlohmann::json recipe = it.value();
        int root = 60;
        if (!recipe.is_object() || !recipe.contains("root") || !recipe["root"].is_string() ||
            !NoteNumber(recipe["root"].get<std::string>(), root)) {
            error = where + ": \"root\" must be the note the recipe sounds, such as \"C4\"";
            return false;
        }
        // "root" belongs to the music format, so it is taken out of this copy before the recipe is
        // read.
        recipe.erase("root");
        SoundRecipe made;
        if (!SoundRecipe::Read(recipe, where, made, error)) return false;
        instruments_.push_back(std::make_unique<SoundClip>(std::move(made), false));
        // The clips are held through pointers, so these addresses stay good while `instruments_`
        // grows.
        instruments[it.key()] = {instruments_.back().get(), root};
    }

    if (!j.contains("parts") || !j["parts"].is_array()) return fail("\"parts\" must be a list");
    for (size_t p = 0; p < j["parts"].size(); ++p) {
        const auto& part = j["parts"][p];
        const std::string where = "parts[" + std::to_string(p) + "]";
        if (!part.is_object() || !part.contains("instrument") || !part["instrument"].is_string())
            return fail(where + ": \"instrument\" must name one of \"instruments\"");
        auto inst = instruments.find(part["instrument"].get<std::string>());
        if (inst == instruments.end()) return fail(where + ": no instrument \"" + part["instrument"].get<std::string>() + "\"");
        if (!part.contains("notes") || !part["notes"].is_string()) return fail(where + ": \"notes\" must be a text");
        const float gain = part.value("gain", 1.f), pan = part.value("pan", 0.f);
        const double step = part.value("step", 1.0);
        // Tokens: "C4" (one step), "E4:2" (two beats), "C4+E4+G4:4" (a chord), "-" or "-:2" (a rest); "|" marks bars.
        double at = 0;
        for (std::string w : SplitWords(part["notes"].get<std::string>())) {
            if (w == "|") continue;
            double len = step;
            if (auto colon = w.find(':'); colon != std::string::npos) {
                try {
                    len = std::stod(w.substr(colon + 1));
                } catch (...) {
                    return fail(where + ": bad length in \"" + w + "\"");
                }
                w = w.substr(0, colon);
            }
            if (w != "-") {
                // The names of a chord share one `at`, so they start together; time moves on once
                // per token.
                for (const std::string& name : SplitFields(w, '+')) {
                    int n = 0;
                    if (!NoteNumber(name, n)) return fail(where + ": \"" + name + "\" is not a note (such as C4, F#3, Bb5)");
                    Note note;
                    // Rounded from the running beat count, so rounding errors don't add up from
                    // note to note. At tempo 120, beat 1.5 is frame 33075.
                    note.start = static_cast<uint32_t>(std::llround(at * beat * Mixer::kSampleRate));
                    note.clip = inst->second.first;
                    // Twelve semitones above the root double the rate; seven give about 1.498.
                    note.pitch = static_cast<float>(std::pow(2.0, (n - inst->second.second) / 12.0));
                    note.gain = gain;
                    note.pan = pan;
                    if (note.start < loopLength_) notes_.push_back(note);
                }
            }
            at += len;
        }
        // The small tolerance lets fractional lengths add up inexactly. A part shorter than the
        // loop is accepted.
        if (at > beats + 1e-6) return fail(where + ": the notes run " + std::to_string(at) + " beats, past the loop's " +
                                           std::to_string(beats));
    }
    // Parts were appended one after another, but the sequencer walks a single list by start. Notes
    // with equal starts keep the order they were read in.
    std::stable_sort(notes_.begin(), notes_.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    return true;
}

}  // namespace platform
