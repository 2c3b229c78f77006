/*
 * Holds one timed release of particles and reads it from a JSON object in a scene file. Unknown
 * keys are refused before any value is taken, and both keys are optional: one left out keeps the
 * value already in `out`.
 */
#pragma once
#include "platform/scenefile/FieldTraits.h"

namespace platform {

// A number of particles let out at once, `time` seconds into each cycle of an effect.
struct ParticleBurst {
    float time = 0;
    int count = 10;
};

template <>
struct FieldTraits<ParticleBurst> {
    static std::string Label() { return "burst {\"time\": seconds, \"count\": particles}"; }
    static bool Read(const nlohmann::json& j, ParticleBurst& out, FieldReader&, std::string& err) {
        if (!j.is_object()) { err = "expected {\"time\": seconds, \"count\": particles}"; return false; }
        for (auto& [k, v] : j.items())
            if (k != "time" && k != "count") { err = "unknown key \"" + k + "\" in a burst"; return false; }
        if (j.contains("time")) {
            if (!j["time"].is_number() || j["time"].get<double>() < 0) { err = "a burst's time must be a number of seconds, at least 0"; return false; }
            out.time = j["time"].get<float>();
        }
        if (j.contains("count")) {
            // The type is tested first, so 2.5 is refused rather than cut to 2. Comparing as long
            // long catches values such as 4294967297 before they are narrowed to int.
            if (!j["count"].is_number_integer() || j["count"].get<long long>() < 0 || j["count"].get<long long>() > 100000) {
                err = "a burst's count must be an integer from 0 to 100000";
                return false;
            }
            out.count = j["count"].get<int>();
        }
        return true;
    }
};

}  // namespace platform
