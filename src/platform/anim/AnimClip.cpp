/*
 * Reads animation clips from JSON, either a clip embedded in another file or one in a file of its
 * own fetched through the asset library. AnimClip::Parse checks the clip's fields and hands each
 * curve to ParseCurve, which validates the keys in order and converts them to their stored form.
 * The first fault stops the parse with a message that begins with the caller's location text. The
 * clip's length comes from its curves unless the file gives one.
 */
#include "platform/anim/AnimClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimJson.h"
#include "platform/math/Quat.h"
#include "platform/scenefile/AssetLibrary.h"

namespace platform {

namespace {

// Reads exactly n numbers into out; with n = 1 both 0.5 and [0.5] are accepted. Finiteness is
// tested after narrowing to float, so a value such as 1e39, too large for a float, is refused. On
// failure out may already be partly filled.
bool ReadNumbers(const nlohmann::json& v, int n, float* out) {
    if (n == 1 && v.is_number()) { out[0] = v.get<float>(); return std::isfinite(out[0]); }
    if (!v.is_array() || int(v.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// Expects c to be newly made: keys are appended, and each new time is compared with the last key
// already in c. The fail helper fills error and returns false, so a check can report and leave in
// one statement.
bool ParseCurve(const nlohmann::json& j, const std::string& where, AnimCurve& c, std::string& error) {
    auto fail = [&](const std::string& field, const std::string& what) {
        error = where + (field.empty() ? "" : ", field \"" + field + "\"") + ": " + what;
        return false;
    };
    if (!j.is_object()) return fail("", "expected {\"path\", \"property\", \"keys\"}");
    for (auto& [k, v] : j.items())
        if (k != "path" && k != "property" && k != "smooth" && k != "keys") return fail(k, "unknown field");
    if (j.contains("path")) {
        if (!j["path"].is_string()) return fail("path", "expected an object path below the animator (text)");
        c.path = j["path"].get<std::string>();
    }
    if (!j.contains("property") || !j["property"].is_string()) return fail("property", "missing; one of position, rotation, scale, anchoredPosition, alpha");
    if (!ParseAnimProperty(j["property"].get<std::string>(), c.property))
        return fail("property", "unknown property \"" + j["property"].get<std::string>() +
                                    "\"; one of position, rotation, scale, anchoredPosition, alpha");
    if (j.contains("smooth")) {
        if (!j["smooth"].is_boolean()) return fail("smooth", "expected true or false");
        c.smooth = j["smooth"].get<bool>();
    }
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) return fail("keys", "expected a list of [time, value]");
    // Rotations are written as three Euler angles but stored as the four parts of a quaternion, so
    // the width expected in the file is set apart from the property's own width.
    int width = c.property == AnimProperty::Rotation ? 3 : AnimPropertyWidth(c.property);
    const char* shape = width == 1 ? "a number" : width == 2 ? "[x, y]" : "[x, y, z]";
    for (size_t i = 0; i < j["keys"].size(); ++i) {
        const nlohmann::json& kj = j["keys"][i];
        const nlohmann::json* tj = nullptr;
        const nlohmann::json* vj = nullptr;
        if (kj.is_array() && kj.size() == 2) { tj = &kj[0]; vj = &kj[1]; }
        else if (kj.is_object() && kj.contains("time") && kj.contains("value") && kj.size() == 2) { tj = &kj["time"]; vj = &kj["value"]; }
        else return fail("keys", "key " + std::to_string(i) + ": expected [time, value] or {\"time\", \"value\"}");
        if (!tj->is_number() || !std::isfinite(tj->get<double>()))
            return fail("keys", "key " + std::to_string(i) + ": the time is not a number");
        AnimKey key;
        key.time = tj->get<float>();
        if (key.time < 0) return fail("keys", "key " + std::to_string(i) + ": negative time " + FormatSeconds(key.time));
        // The comparison is strict, so two keys may share a time: 0, 0.3, 0.3 passes, while 0,
        // 0.3, 0.2 is refused at key 2.
        if (!c.keys.empty() && key.time < c.keys.back().time)
            return fail("keys", "key " + std::to_string(i) + ": time " + FormatSeconds(key.time) + " comes before the key ahead of it (" +
                                    FormatSeconds(c.keys.back().time) + "); keys go in increasing time");
        float v[3];
        if (!ReadNumbers(*vj, width, v)) return fail("keys", "key " + std::to_string(i) + ": expected the value as " + shape);
        if (c.property == AnimProperty::Rotation) {
            Quat q = Quat::Euler(v[0], v[1], v[2]);
            key.v[0] = q.x; key.v[1] = q.y; key.v[2] = q.z; key.v[3] = q.w;
        } else {
            for (int k = 0; k < width; ++k) key.v[k] = v[k];
        }
        c.keys.push_back(key);
    }
    c.AlignRotations();
    return true;
}

}  // namespace

// Fills curves and length but not name, which the caller sets. Curves are stored as they are
// parsed, so after a failure out may hold the first few and should be thrown away.
bool AnimClip::Parse(const nlohmann::json& j, const std::string& where, AnimClip& out, std::string& error) {
    if (!j.is_object()) { error = where + ": expected {\"curves\": [...]}"; return false; }
    for (auto& [k, v] : j.items())
        if (k != "length" && k != "curves" && k != "comment") { error = where + ", field \"" + k + "\": unknown field"; return false; }
    if (!j.contains("curves") || !j["curves"].is_array()) { error = where + ", field \"curves\": expected a list of curves"; return false; }
    out.curves.clear();
    float last = 0;
    for (size_t i = 0; i < j["curves"].size(); ++i) {
        AnimCurve c;
        if (!ParseCurve(j["curves"][i], where + ", curve " + std::to_string(i), c, error)) return false;
        last = std::max(last, c.endTime());
        out.curves.push_back(std::move(c));
    }
    // With curves ending at 0.6 and 0.9 the length is 0.9, and an empty curve list gives 0. A
    // length in the file replaces this value whether it is longer or shorter.
    out.length = last;
    if (j.contains("length")) {
        const auto& lj = j["length"];
        if (!lj.is_number() || !std::isfinite(lj.get<double>()) || lj.get<double>() < 0) {
            error = where + ", field \"length\": expected a time of 0 seconds or more";
            return false;
        }
        out.length = lj.get<float>();
    }
    return true;
}

// The reference "Run" is read from anim/clips/Run.json, and that relative path also prefixes the
// parse messages. Messages are gathered in a local string first because the error pointer may be
// null. A clip that fails to parse is freed by its unique_ptr on return.
void AnimClip::InstallLoader(AssetLibrary& assets) {
    assets.SetLoader<AnimClip>([](const std::string& ref, AssetLibrary& lib, std::string* error) -> std::unique_ptr<Asset> {
        std::string rel = "anim/clips/" + ref + ".json";
        nlohmann::json j;
        std::string err;
        if (!ReadAnimJson(lib, rel, j, err)) {
            if (error) *error = err;
            return nullptr;
        }
        auto clip = std::make_unique<AnimClip>();
        clip->name = ref;
        if (!Parse(j, rel, *clip, err)) {
            if (error) *error = err;
            return nullptr;
        }
        return clip;
    });
}

}  // namespace platform
