/*
 * Turns JSON values into colours and operation bindings, and looks up registered component names
 * for messages or other callers. Colours are decoded on the spot, while a binding is only checked
 * for shape and then completed by a deferred step that searches the scene objects. Readers report
 * failure by returning false with the error text set.
 */
#include "platform/scenefile/ComponentRegistry.h"

#include "platform/scenefile/OperationBinding.h"

namespace platform {

// Returned by reference so that a caller can install a registry by assigning to it; null until
// then.
ComponentRegistry*& ComponentRegistry::Default() {
    static ComponentRegistry* r = nullptr;
    return r;
}

const std::string& RegisteredComponentName(const std::type_info& type) {
    // Static because the function returns a reference, which must outlive the call when no
    // registry or type is found.
    static const std::string unknown = "component";
    ComponentRegistry* r = ComponentRegistry::Default();
    const ComponentType* t = r ? r->Find(type) : nullptr;
    return t ? t->name : unknown;
}

bool FieldTraits<Color>::Read(const nlohmann::json& j, Color& out, FieldReader&, std::string& err) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            // Each step reads one pair of digits after the '#': "#ff8000" gives 255, 128 and 0, so
            // 1, about 0.502 and 0. With six digits the loop stops before alpha, which keeps its
            // 1.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int a = hex(s[i + 1]), b = hex(s[i + 2]);
                if (a < 0 || b < 0) { err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\""; return false; }
                ch[i / 2] = static_cast<float>(a * 16 + b) / 255.f;
            }
            out = {ch[0], ch[1], ch[2], ch[3]};
            return true;
        }
        err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) { err = "expected colour channels as numbers 0..1"; return false; }
            ch[i] = j[i].get<float>();
            if (ch[i] < 0 || ch[i] > 1) { err = "colour channels must be within 0..1"; return false; }
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    err = "expected a colour \"#rrggbb\" or [r, g, b, a]";
    return false;
}

bool FieldTraits<OperationBinding>::Read(const nlohmann::json& j, OperationBinding& out, FieldReader& r, std::string& err) {
    // Cleared before any check, so null is a valid way to say "no binding" and a failed read
    // leaves no old target behind.
    out = {};
    if (j.is_null()) return true;
    if (!j.is_object() || !j.contains("object") || !j.contains("call") || !j["object"].is_string() || !j["call"].is_string()) {
        err = "expected {\"object\": path, \"call\": operation name}";
        return false;
    }
    std::string path = j["object"].get<std::string>();
    std::string call = j["call"].get<std::string>();
    OperationBinding* slot = &out;
    // The path and call are copied, but the slot and reader are held by address: the binding must
    // not move, and both must stay alive, until this step has run.
    r.Defer([slot, path, call, &r](std::string& e) {
        SceneObject* o = r.findByPath(path);
        if (!o) { e = "no object \"" + path + "\" in this file"; return false; }
        // Components are tried in order and the first with the operation wins; those with no
        // registered type are passed over.
        for (auto& c : o->components()) {
            const ComponentType* t = r.registry().TypeOf(*c);
            if (!t) continue;
            auto it = t->operations.find(call);
            if (it != t->operations.end()) {
                slot->target = c.get();
                slot->operation = call;
                slot->fn = it->second;
                return true;
            }
        }
        e = "no component on \"" + path + "\" has an operation \"" + call + "\"";
        return false;
    });
    return true;
}

bool IsNullRef(const OperationBinding& b) { return !b; }

}  // namespace platform
