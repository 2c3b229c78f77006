/*
 * Turns one JSON value into one C++ field, the conversion being picked at compile time from the
 * field's type. A Read stores into `out` and answers true, or fills `err` and answers false. Plain
 * values and assets are ready on return, while object and component references are set to null and
 * queued on the FieldReader, to be filled in when its fix-ups run. Afterwards NumbersOf gives the
 * numbers that a field's limits apply to, and IsNullRef tells whether a reference is still null,
 * an answer that counts once the fix-ups have run.
 */
#pragma once
#include <climits>
#include <limits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scenefile/Asset.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/FieldReader.h"

namespace platform {

// Declared here without its registry: ComponentRegistry.h includes this header, so including it
// back would make a circle.
const std::string& RegisteredComponentName(const std::type_info& type);

// How a field of each C++ type is read from scene data. Read answers false with a message.
// References are queued on the reader and resolved after the whole file is built.
template <class T, class Enable = void>
struct FieldTraits;

// JSON true and false are taken, while 0, 1 and "true" are refused, not converted. The general
// template above has no body, so a field of a type without a specialisation does not compile.
template <>
struct FieldTraits<bool> {
    static std::string Label() { return "bool"; }
    static bool Read(const nlohmann::json& j, bool& out, FieldReader&, std::string& err) {
        if (!j.is_boolean()) { err = "expected true or false"; return false; }
        out = j.get<bool>();
        return true;
    }
};

// 5 is taken, but 5.0 and 5e0 are refused: the parsers store a number with a fraction or an
// exponent as a double, whatever its value.
template <>
struct FieldTraits<int> {
    static std::string Label() { return "integer"; }
    static bool Read(const nlohmann::json& j, int& out, FieldReader&, std::string& err) {
        if (!j.is_number_integer()) { err = "expected an integer"; return false; }
        // Read in 64 bits first, so that 3000000000 is seen and refused where a direct read into
        // an int would wrap it.
        long long v = j.get<long long>();
        if (v < INT_MIN || v > INT_MAX) { err = "integer out of the 32-bit range"; return false; }
        out = static_cast<int>(v);
        return true;
    }
};

// Whole numbers are taken too, so 3 and 3.0 give the same field.
template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static std::string Label() { return "number"; }
    static bool Read(const nlohmann::json& j, F& out, FieldReader&, std::string& err) {
        if (!j.is_number()) { err = "expected a number"; return false; }
        double v = j.get<double>();
        if (!std::isfinite(v)) { err = "expected a finite number"; return false; }
        // Compared as a double, before narrowing: 1e39 is a fine double but is past a float's
        // largest value, about 3.4e38, and the cast would be undefined.
        if (std::fabs(v) > static_cast<double>(std::numeric_limits<F>::max())) { err = "number out of range"; return false; }
        out = static_cast<F>(v);
        return true;
    }
};

template <>
struct FieldTraits<std::string> {
    static std::string Label() { return "text"; }
    static bool Read(const nlohmann::json& j, std::string& out, FieldReader&, std::string& err) {
        if (!j.is_string()) { err = "expected a text"; return false; }
        out = j.get<std::string>();
        return true;
    }
};

namespace detail {
// The value must already be known to be a number, since get<double>() throws on anything else.
inline bool FitsFloat(const nlohmann::json& j) {
    const double v = j.get<double>();
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}
// Takes [1, 2] or {"x": 1, "y": 2}; `names` holds one letter for each of the n values. A failure
// halfway leaves the first entries of `out` written, so callers read into a local array and touch
// the field after a success.
inline bool ReadFloats(const nlohmann::json& j, float* out, size_t n, const char* names, std::string& err) {
    if (j.is_array()) {
        if (j.size() != n) { err = "expected an array of " + std::to_string(n) + " numbers"; return false; }
        for (size_t i = 0; i < n; ++i) {
            if (!j[i].is_number()) { err = "expected an array of " + std::to_string(n) + " numbers"; return false; }
            if (!FitsFloat(j[i])) { err = "number out of range"; return false; }
            out[i] = j[i].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        for (size_t i = 0; i < n; ++i) {
            std::string k(1, names[i]);
            // The test for the key comes first because [] on a const document with a missing key
            // is undefined.
            if (!j.contains(k) || !j[k].is_number()) { err = std::string("expected numbers ") + names; return false; }
            if (!FitsFloat(j[k])) { err = "number out of range"; return false; }
            out[i] = j[k].get<float>();
        }
        return true;
    }
    err = "expected an array of " + std::to_string(n) + " numbers";
    return false;
}
}  // namespace detail

template <>
struct FieldTraits<Vec2> {
    static std::string Label() { return "vector2"; }
    static bool Read(const nlohmann::json& j, Vec2& out, FieldReader&, std::string& err) {
        float v[2];
        if (!detail::ReadFloats(j, v, 2, "xy", err)) return false;
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct FieldTraits<Vec3> {
    static std::string Label() { return "vector3"; }
    static bool Read(const nlohmann::json& j, Vec3& out, FieldReader&, std::string& err) {
        float v[3];
        if (!detail::ReadFloats(j, v, 3, "xyz", err)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
    static std::string Label() { return "rotation"; }
    static bool Read(const nlohmann::json& j, Quat& out, FieldReader&, std::string& err) {
        // Three angles in the object form as well: x, y and z are not parts of a quaternion, and a
        // list of four numbers is refused.
        float v[3];
        if (!detail::ReadFloats(j, v, 3, "xyz", err)) return false;
        out = Quat::Euler(v[0], v[1], v[2]);
        return true;
    }
};

// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
template <>
struct FieldTraits<Color> {
    static std::string Label() { return "colour"; }
    static bool Read(const nlohmann::json& j, Color& out, FieldReader&, std::string& err);
};

// Enumerations are stored as their numbers; a field's Range() limits them.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Label() { return "enumeration number"; }
    static bool Read(const nlohmann::json& j, E& out, FieldReader& r, std::string& err) {
        // Goes through the int reader, so a fraction, a name given as text or a number past 32
        // bits is refused. A number that matches no enumerator is stored all the same.
        int v = 0;
        if (!FieldTraits<int>::Read(j, v, r, err)) return false;
        out = static_cast<E>(v);
        return true;
    }
};

template <>
struct FieldTraits<SceneObject*> {
    static std::string Label() { return "object path"; }
    static bool Read(const nlohmann::json& j, SceneObject*& out, FieldReader& r, std::string& err) {
        // Null until the fix-up succeeds, so a path that is not resolved cannot leave an older
        // pointer behind.
        out = nullptr;
        if (j.is_null()) return true;
        if (!j.is_string()) { err = "expected an object path (text) or null"; return false; }
        std::string path = j.get<std::string>();
        // The fix-up writes through this address later, so the field must stay where it is until
        // then. Moving the unique_ptr that owns the component is fine, as the component itself
        // does not move.
        SceneObject** slot = &out;
        r.Defer([slot, path, &r](std::string& e) {
            // The lookup is read from the reader when the fix-up runs, not when it is queued:
            // whoever runs the queue must first put back the scope saved with the entry.
            SceneObject* o = r.findByPath(path);
            if (!o) { e = "no object \"" + path + "\" in this file"; return false; }
            *slot = o;
            return true;
        });
        return true;
    }
};

// A reference to a component: the path of its object; the first component of the type there.
template <class C>
struct FieldTraits<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static std::string Label() { return RegisteredComponentName(typeid(C)) + " path"; }
    static bool Read(const nlohmann::json& j, C*& out, FieldReader& r, std::string& err) {
        out = nullptr;
        if (j.is_null()) return true;
        if (!j.is_string()) { err = "expected an object path (text) or null"; return false; }
        std::string path = j.get<std::string>();
        C** slot = &out;
        r.Defer([slot, path, &r](std::string& e) {
            SceneObject* o = r.findByPath(path);
            if (!o) { e = "no object \"" + path + "\" in this file"; return false; }
            // Looked up after the whole file is built, so the component may belong to an object
            // described further down.
            C* c = o->GetComponent<C>();
            if (!c) { e = "object \"" + path + "\" has no " + RegisteredComponentName(typeid(C)) + " component"; return false; }
            *slot = c;
            return true;
        });
        return true;
    }
};

// A reference to an asset, loaded at once.
template <class A>
struct FieldTraits<A*, std::enable_if_t<std::is_base_of_v<Asset, std::remove_const_t<A>>>> {
    using Plain = std::remove_const_t<A>;
    static std::string Label() { return "asset name"; }
    static bool Read(const nlohmann::json& j, A*& out, FieldReader& r, std::string& err) {
        out = nullptr;
        if (j.is_null()) return true;
        if (!j.is_string()) { err = "expected an asset name (text) or null"; return false; }
        std::string e;
        // The library is asked for the type without const, so a const A* field and an A* field
        // request the same kind of asset.
        out = r.assets().template Get<Plain>(j.get<std::string>(), &e);
        if (!out) { err = e; return false; }
        return true;
    }
};

// Works for any entry type that has its own FieldTraits, lists of lists included. A list of bool
// does not compile, because vector<bool> has no bool& to hand out.
template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Label() { return "list of " + FieldTraits<T>::Label(); }
    static bool Read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r, std::string& err) {
        if (!j.is_array()) { err = "expected a list"; return false; }
        out.clear();
        // Sized first: deferred references keep pointers into the vector.
        out.resize(j.size());
        // Entries count from 0 in messages, and nested lists add up: "entry 1: entry 0: expected a
        // number".
        for (size_t i = 0; i < j.size(); ++i) {
            std::string e;
            if (!FieldTraits<T>::Read(j[i], out[i], r, e)) { err = "entry " + std::to_string(i) + ": " + e; return false; }
        }
        return true;
    }
};

// Whether a value counts as "missing" for a required reference.
template <class T>
bool IsNullRef(const T&) { return false; }
// More specialised than the general version, so overload resolution prefers it for pointers.
template <class T>
bool IsNullRef(T* const& p) { return p == nullptr; }
// One null entry makes the whole list count as missing. An empty list does not.
template <class T>
bool IsNullRef(const std::vector<T>& v) {
    for (auto& e : v)
        if (IsNullRef(e)) return true;
    return false;
}

// Numbers a range check looks at.
template <class T>
void NumbersOf(const T& v, std::vector<double>& out) {
    // bool is arithmetic in C++ and is left out by hand, or true would be checked as 1. Types that
    // match neither branch, such as texts and references, add no numbers, so limits on them have
    // no effect.
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) out.push_back(static_cast<double>(v));
    else if constexpr (std::is_enum_v<T>) out.push_back(static_cast<double>(static_cast<int>(v)));
}
// A limit on a vector field holds for each of its components (sizes above 0 on every axis).
inline void NumbersOf(const Vec2& v, std::vector<double>& out) { out.insert(out.end(), {v.x, v.y}); }
inline void NumbersOf(const Vec3& v, std::vector<double>& out) { out.insert(out.end(), {v.x, v.y, v.z}); }
// Limits apply to the entries, not to the length: with a maximum of 4, the list [1, 5] fails on
// the 5 and an empty list passes.
template <class T>
void NumbersOf(const std::vector<T>& v, std::vector<double>& out) {
    for (auto& e : v) NumbersOf(e, out);
}

}  // namespace platform
