/*
 * Reads typed values out of one JSON object and remembers the first thing wrong with it. Each
 * reader returns its fallback when the key is missing or the value is refused, so a caller can
 * read all its fields in a row and test ok() once at the end. The object is held by reference and
 * must outlive the reader. Load is separate: it finds and parses a file, and reports through its
 * own error argument.
 */
#include "platform/render/AssetJson.h"

#include <cmath>

#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/FieldTraits.h"
#include "platform/scenefile/SceneFileLoader.h"

namespace platform {

bool AssetJson::Load(AssetLibrary& lib, const std::string& relative, nlohmann::json& out, std::string& error,
                     std::string* text) {
    auto file = lib.Locate(relative);
    if (file.empty()) { error = "no file " + relative + " in the assets"; return false; }
    // Only the loader's JSON reading is used here, so a registry with no component types will do.
    ComponentRegistry none;
    SceneFileLoader reader(none, lib);
    if (!reader.ReadJson(file, out, error, text)) return false;
    if (!out.is_object()) { error = file.string() + ": expected an object {...}"; return false; }
    return true;
}

void AssetJson::Fail(const std::string& field, const std::string& message) {
    // Later failures are ignored, so the message names the first problem in reading order. It
    // reads like: where: field "radius": expected a number.
    if (!error_.empty()) return;
    error_ = where_ + (field.empty() ? "" : ": field \"" + field + "\"") + ": " + message;
}

void AssetJson::AllowOnly(std::initializer_list<const char*> keys) {
    if (!j_.is_object()) { Fail("", "expected an object {...}"); return; }
    for (auto& [k, v] : j_.items()) {
        // A "comment" key is accepted in each object without being listed by the caller.
        bool known = k == "comment";
        for (const char* a : keys) known = known || k == a;
        if (!known) {
            std::string list;
            for (const char* a : keys) list += (list.empty() ? "" : ", ") + std::string(a);
            Fail("", "unknown field \"" + k + "\" (known: " + list + ")");
            return;
        }
    }
}

float AssetJson::Float(const char* key, float fallback, float min, float max) {
    // Has must come before j_[key]: j_ is const, and nlohmann's const operator[] may not be given
    // a missing key. A key present with null passes Has and is then refused by the type check.
    if (!Has(key)) return fallback;
    const auto& v = j_[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) { Fail(key, "expected a number"); return fallback; }
    float f = v.get<float>();
    if (f < min || f > max) {
        Fail(key, std::to_string(f) + " is out of range " + std::to_string(min) + " to " + std::to_string(max));
        return fallback;
    }
    return f;
}

int AssetJson::Int(const char* key, int fallback, int min, int max) {
    if (!Has(key)) return fallback;
    const auto& v = j_[key];
    // Tests how the number is written, not its value: 2 is accepted and 2.0 is refused.
    if (!v.is_number_integer()) { Fail(key, "expected an integer"); return fallback; }
    // Kept wide until the range is checked, so 3000000000 is reported as out of range instead of
    // being cut down to an int.
    long long i = v.get<long long>();
    if (i < min || i > max) {
        Fail(key, std::to_string(i) + " is out of range " + std::to_string(min) + " to " + std::to_string(max));
        return fallback;
    }
    return static_cast<int>(i);
}

bool AssetJson::Bool(const char* key, bool fallback) {
    if (!Has(key)) return fallback;
    if (!j_[key].is_boolean()) { Fail(key, "expected true or false"); return fallback; }
    return j_[key].get<bool>();
}

std::string AssetJson::Text(const char* key, const std::string& fallback) {
    if (!Has(key)) return fallback;
    if (!j_[key].is_string()) { Fail(key, "expected a text"); return fallback; }
    return j_[key].get<std::string>();
}

bool AssetJson::ParseColour(const nlohmann::json& v, Color& out, const std::string& field) {
    std::string err;
    ComponentRegistry none;
    // The colour reader needs a FieldReader, which in turn needs a library and a registry; empty
    // ones are made for this one value.
    AssetLibrary lib{{}};
    FieldReader r(lib, none);
    if (!FieldTraits<Color>::Read(v, out, r, err)) { Fail(field, err); return false; }
    return true;
}

bool AssetJson::ParseVector2(const nlohmann::json& v, Vec2& out, const std::string& field) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        Fail(field, "expected [x, y]");
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

Color AssetJson::Colour(const char* key, Color fallback) {
    if (!Has(key)) return fallback;
    // Parsing goes into a copy, and the fallback itself is returned on failure, whatever the parse
    // left in the copy.
    Color c = fallback;
    return ParseColour(j_[key], c, key) ? c : fallback;
}

Vec2 AssetJson::Vector2(const char* key, Vec2 fallback) {
    if (!Has(key)) return fallback;
    Vec2 v = fallback;
    return ParseVector2(j_[key], v, key) ? v : fallback;
}

}  // namespace platform
