/*
 * Builds an animation controller from JSON: its true-or-false parameters, its states with their
 * clips, and the transitions between them. Parse goes through the sections in a fixed order,
 * because states look up the file's named clips, and transitions look up both states and
 * parameters. Names are resolved to indexes or clip pointers while reading, so an unknown name is
 * reported at load time. Clips written in the file are owned by the controller, while other clip
 * names are fetched from the asset library.
 */
#include "platform/anim/AnimController.h"

#include <cmath>
#include <map>

#include "platform/anim/AnimJson.h"
#include "platform/scenefile/AssetLibrary.h"

namespace platform {

// Returns the position in states, or -1 when the name is absent. Parse uses the -1 both to detect
// duplicates and to reject unknown names.
int AnimController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

int AnimController::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

namespace {
// Reports the first field of j that is not in the known list and puts its name in key for the
// message; key is left alone when all fields are known.
bool Unknown(const nlohmann::json& j, std::initializer_list<const char*> known, std::string& key) {
    for (auto& [k, v] : j.items()) {
        bool ok = false;
        for (const char* n : known) ok = ok || k == n;
        if (!ok) { key = k; return true; }
    }
    return false;
}

// Writes out only on success, so an optional field that is refused leaves the default in place.
bool NonNegative(const nlohmann::json& v, float& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) return false;
    out = v.get<float>();
    return true;
}
}  // namespace

// Expects a newly made controller, since parameters, clips, states and transitions are all
// appended to out. After a failure out holds whatever was read before the fault and should be
// discarded.
bool AnimController::Parse(const nlohmann::json& j, const std::string& label, AssetLibrary& assets,
                           AnimController& out, std::string& error) {
    // Joins the file label, the place and the problem, as in: anim/Scout.json: state "Run", field
    // "loop": expected true or false. It returns false so that callers can return its result
    // directly.
    auto fail = [&](const std::string& where, const std::string& what) {
        error = label + ": " + where + (where.empty() ? "" : ": ") + what;
        return false;
    };
    std::string bad;
    if (!j.is_object()) return fail("", "expected {\"states\": [...]}");
    if (Unknown(j, {"parameters", "states", "defaultState", "clips", "transitions", "comment"}, bad))
        return fail("field \"" + bad + "\"", "unknown field");

    if (j.contains("parameters")) {
        const auto& pj = j["parameters"];
        if (!pj.is_object()) return fail("field \"parameters\"", "expected {\"name\": default (true or false)}");
        // nlohmann::json keeps object fields sorted by name, so the parameter indexes follow the
        // alphabet and not the file: "run" written before "jump" still gives jump 0 and run 1.
        for (auto& [name, v] : pj.items()) {
            if (!v.is_boolean()) return fail("parameter \"" + name + "\"", "expected a default of true or false");
            out.parameters.push_back({name, v.get<bool>()});
        }
    }

    // The file's own named clips.
    std::map<std::string, const AnimClip*> named;
    if (j.contains("clips")) {
        const auto& cj = j["clips"];
        if (!cj.is_object()) return fail("field \"clips\"", "expected {\"name\": clip}");
        for (auto& [name, v] : cj.items()) {
            auto clip = std::make_unique<AnimClip>();
            clip->name = name;
            // AnimClip::Parse has already put the label and clip name in error, so this returns
            // false directly instead of going through fail.
            if (!AnimClip::Parse(v, label + ": clip \"" + name + "\"", *clip, error)) return false;
            // The raw pointer stays valid when the unique_ptr is moved into ownClips_, and when
            // that vector grows, because the clip itself does not move.
            named[name] = clip.get();
            out.ownClips_.push_back(std::move(clip));
        }
    }

    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        return fail("field \"states\"", "expected a list of at least one state");
    for (size_t i = 0; i < j["states"].size(); ++i) {
        const auto& sj = j["states"][i];
        std::string where = "state " + std::to_string(i);
        if (!sj.is_object()) return fail(where, "expected {\"name\", \"clip\"}");
        if (Unknown(sj, {"name", "clip", "loop", "speed"}, bad)) return fail(where + ", field \"" + bad + "\"", "unknown field");
        if (!sj.contains("name") || !sj["name"].is_string() || sj["name"].get<std::string>().empty())
            return fail(where + ", field \"name\"", "missing state name");
        State s;
        s.name = sj["name"].get<std::string>();
        where = "state \"" + s.name + "\"";
        // State names must be unique, since defaultState and the transitions refer to states by
        // name and FindState returns the first match.
        if (out.FindState(s.name) >= 0) return fail(where, "a second state of this name");
        if (sj.contains("loop")) {
            if (!sj["loop"].is_boolean()) return fail(where + ", field \"loop\"", "expected true or false");
            s.loop = sj["loop"].get<bool>();
        }
        if (sj.contains("speed") && !NonNegative(sj["speed"], s.speed))
            return fail(where + ", field \"speed\"", "expected a number of 0 or more");
        // The clip is optional and comes in two forms: an object is parsed in place and takes the
        // state's name, while a string names a clip defined elsewhere.
        if (sj.contains("clip")) {
            const auto& cj = sj["clip"];
            if (cj.is_object()) {
                auto clip = std::make_unique<AnimClip>();
                clip->name = s.name;
                if (!AnimClip::Parse(cj, label + ": " + where + ", clip", *clip, error)) return false;
                s.clip = clip.get();
                out.ownClips_.push_back(std::move(clip));
            } else if (cj.is_string()) {
                std::string name = cj.get<std::string>();
                // The file's own clips are searched first, so one of them hides a shared clip of
                // the same name. A clip from the library is not added to ownClips_.
                if (auto it = named.find(name); it != named.end()) {
                    s.clip = it->second;
                } else {
                    std::string err;
                    s.clip = assets.Get<AnimClip>(name, &err);
                    if (!s.clip) return fail(where + ", field \"clip\"", "no clip \"" + name + "\" in this file's \"clips\", and " + err);
                }
            } else {
                return fail(where + ", field \"clip\"", "expected a clip or a clip name");
            }
        }
        out.states.push_back(std::move(s));
    }

    if (j.contains("defaultState")) {
        const auto& dj = j["defaultState"];
        // The type is tested before the name is looked up, because get on a value that is not a
        // string would throw. For such a value the message shows its raw JSON instead.
        if (!dj.is_string() || out.FindState(dj.get<std::string>()) < 0)
            return fail("field \"defaultState\"", "no state \"" + (dj.is_string() ? dj.get<std::string>() : dj.dump()) + "\"");
        out.defaultState = out.FindState(dj.get<std::string>());
    }

    if (j.contains("transitions")) {
        const auto& tl = j["transitions"];
        if (!tl.is_array()) return fail("field \"transitions\"", "expected a list");
        for (size_t i = 0; i < tl.size(); ++i) {
            const auto& tj = tl[i];
            std::string where = "transition " + std::to_string(i);
            if (!tj.is_object()) return fail(where, "expected {\"from\", \"to\", \"conditions\"}");
            if (Unknown(tj, {"from", "to", "conditions", "exitTime", "blend"}, bad))
                return fail(where + ", field \"" + bad + "\"", "unknown field");
            Transition t;
            // Resolves a state name to its index. Only "from" may be "any", which is stored as -1
            // and tested before the state names; "to" has to name a state in this file.
            auto stateField = [&](const char* field, int& index, bool anyAllowed) {
                if (!tj.contains(field) || !tj[field].is_string()) return fail(where + ", field \"" + field + "\"", "missing state name");
                std::string name = tj[field].get<std::string>();
                if (anyAllowed && name == "any") { index = -1; return true; }
                index = out.FindState(name);
                if (index < 0) return fail(where + ", field \"" + field + "\"", "no state \"" + name + "\"");
                return true;
            };
            if (!stateField("from", t.from, true) || !stateField("to", t.to, false)) return false;
            if (tj.contains("conditions")) {
                const auto& cl = tj["conditions"];
                if (!cl.is_array()) return fail(where + ", field \"conditions\"", "expected a list of {\"param\", \"value\"}");
                for (size_t k = 0; k < cl.size(); ++k) {
                    const auto& c = cl[k];
                    std::string cw = where + ", condition " + std::to_string(k);
                    // The size limit here works with the check further down: {"param": "run"} is
                    // accepted and keeps the condition's default value, while {"param": "run",
                    // "other": true} passes this test but is refused below for having a second
                    // field that is not "value".
                    if (!c.is_object() || !c.contains("param") || !c["param"].is_string() || c.size() > 2)
                        return fail(cw, "expected {\"param\": name, \"value\": true or false}");
                    Condition cond;
                    cond.parameter = out.FindParameter(c["param"].get<std::string>());
                    if (cond.parameter < 0) return fail(cw + ", field \"param\"", "no parameter \"" + c["param"].get<std::string>() + "\"");
                    if (c.contains("value")) {
                        if (!c["value"].is_boolean()) return fail(cw + ", field \"value\"", "expected true or false");
                        cond.value = c["value"].get<bool>();
                    } else if (c.size() > 1) {
                        return fail(cw, "expected {\"param\": name, \"value\": true or false}");
                    }
                    t.conditions.push_back(cond);
                }
            }
            if (tj.contains("exitTime")) {
                if (!NonNegative(tj["exitTime"], t.exitTime)) return fail(where + ", field \"exitTime\"", "expected a fraction of 0 or more");
                // Presence is kept in a flag of its own because 0 is an accepted exit time and so
                // cannot stand for "not given".
                t.hasExitTime = true;
            }
            if (tj.contains("blend") && !NonNegative(tj["blend"], t.blend))
                return fail(where + ", field \"blend\"", "expected a time of 0 seconds or more");
            if (t.conditions.empty() && !t.hasExitTime)
                return fail(where, "neither conditions nor an exit time: it would be taken at once, every frame");
            out.transitions.push_back(std::move(t));
        }
    }
    return true;
}

// Installs the clip loader as well, because parsing a controller may ask the library for a shared
// clip by name. The reference "Scout" is read from anim/Scout.json.
void AnimController::InstallLoader(AssetLibrary& assets) {
    AnimClip::InstallLoader(assets);
    assets.SetLoader<AnimController>([](const std::string& ref, AssetLibrary& lib, std::string* error) -> std::unique_ptr<Asset> {
        std::string rel = "anim/" + ref + ".json";
        nlohmann::json j;
        std::string err;
        if (!ReadAnimJson(lib, rel, j, err)) {
            if (error) *error = err;
            return nullptr;
        }
        auto c = std::make_unique<AnimController>();
        // The library is passed on so that states can fetch shared clips during this parse; a clip
        // that cannot be fetched makes the controller fail to load too.
        if (!Parse(j, rel, lib, *c, err)) {
            if (error) *error = err;
            return nullptr;
        }
        return c;
    });
}

}  // namespace platform
