/*
 * Turns scene and template files into trees of SceneObjects, or into one message that says what is
 * wrong and where. ReadJson measures and reads a file, ParseJson makes it a document, and
 * BuildScene or BuildTemplate walks that document with a Build, which holds the state of the run.
 * BuildObject makes the objects depth first and queues path references as it goes. Finish then
 * resolves those and checks the required ones, so it runs once the whole tree stands and before
 * the tree is handed out. The first error ends the run.
 */
#include "platform/scenefile/SceneFileLoader.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/core/SceneObject.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/PlainJsonReader.h"
#include "platform/scenefile/Template.h"
#include "platform/services/TextFile.h"

namespace platform {

using nlohmann::json;

namespace {

std::string LineColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') { ++line; col = 1; } else { ++col; }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Thrown by CheckedDom to leave the library's parser at once, as DuplicateKey is. ParseJson
// catches both and words the message.
struct DepthExceeded {
    size_t byte;
};

struct DuplicateKey {
    std::string key;
};

// Builds the document as the library's own reader does, and on the way refuses nesting past
// the limit and a key given twice in one object (the library would keep the last silently).
class CheckedDom : public nlohmann::json_sax<json> {
public:
    CheckedDom(json& root, size_t maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override { return Add(v); }
    bool string(string_t& v) override { return Add(std::move(v)); }
    bool binary(binary_t& v) override { return Add(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        // Keys of every open object on one stack, each object's from its mark: objects are
        // small, so a scan beats a set's allocation per key.
        if (std::find(keys_.begin() + static_cast<std::ptrdiff_t>(marks_.back()), keys_.end(), k) != keys_.end())
            throw DuplicateKey{k};
        keys_.push_back(k);
        // Makes an empty entry under the key and keeps its address for the value that comes next.
        // Map entries do not move, so the address holds.
        key_ = &(*stack_.back())[k];
        return true;
    }
    // The library hands the error over as its base class. It is thrown again as its own type,
    // because ParseJson reads the byte offset from a parse_error and has another handler for the
    // rest.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        if (auto* p = dynamic_cast<const json::parse_error*>(&e)) throw *p;
        if (auto* o = dynamic_cast<const json::out_of_range*>(&e)) throw *o;
        throw std::runtime_error(e.what());
    }

private:
    // Puts a value where the parser stands: at the root, at the end of the innermost open list, or
    // under the key just read. The address it returns is what Open pushes for a new container.
    template <class V>
    json* Place(V&& v) {
        if (stack_.empty()) {
            root_ = json(std::forward<V>(v));
            return &root_;
        }
        if (stack_.back()->is_array()) {
            stack_.back()->emplace_back(std::forward<V>(v));
            // Growing a list may move its entries, but an open container's parent gets no new
            // entry until that container is closed, so the addresses on the stack stay good.
            return &stack_.back()->back();
        }
        *key_ = json(std::forward<V>(v));
        return key_;
    }
    template <class V>
    bool Add(V&& v) {
        Place(std::forward<V>(v));
        return true;
    }
    bool Open(json empty) {
        // Tested before the push: with a limit of 2 the third open container is refused, while a
        // lone number passes even with a limit of 0.
        if (stack_.size() >= maxDepth_) throw DepthExceeded{0};
        // Asked before the move, which leaves `empty` without its kind.
        const bool object = empty.is_object();
        stack_.push_back(Place(std::move(empty)));
        if (object) marks_.push_back(keys_.size());
        return true;
    }
    // Drops the closed object's keys, so that the scan in key() sees the outer object's again.
    // Lists have no mark, hence the question before the pop.
    bool Close() {
        if (stack_.back()->is_object()) {
            keys_.resize(marks_.back());
            marks_.pop_back();
        }
        stack_.pop_back();
        return true;
    }

    json& root_;
    size_t maxDepth_;
    // The open containers from the root inwards, as pointers into the document being built.
    std::vector<json*> stack_;
    json* key_ = nullptr;
    // For {"a": {"b": 1}, "c": 2} this holds a, then a and b while the inner object is open (its
    // mark is 1), then a again, and c is compared with a alone.
    std::vector<std::string> keys_;
    std::vector<size_t> marks_;
};

// A name that is not text is reported where the object is built; here it is just no name.
std::string NameOf(const json& j) {
    return j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
}

std::string FormatNumber(double v) { return ShortNumber(v); }

}  // namespace

SceneFileLoader::SceneFileLoader(ComponentRegistry& registry, AssetLibrary& assets, SceneFileLimits limits)
    : registry_(registry), assets_(assets), limits_(limits) {}

// On failure `error` gets a message that starts with `label`, and `out` keeps what it had. On
// success `error` is not touched.
bool SceneFileLoader::ParseJson(const std::string& text, const std::string& label, json& out, std::string& error) const {
    const int maxDepth = limits_.maxDepth;
    // Well-formed files, nearly all of them, take the quick way; the checking reader reads the
    // rest and says what is wrong.
    if (PlainJsonReader::Read(text, static_cast<size_t>(std::max(maxDepth, 0)), out)) return true;
    json doc;
    // A negative limit becomes 0, which refuses any list or object. Cast as it is, it would turn
    // into a huge number and so into no limit.
    CheckedDom dom(doc, static_cast<size_t>(std::max(maxDepth, 0)));
    try {
        // The result need not be looked at: the handlers of CheckedDom return true or throw.
        json::sax_parse(text, &dom, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
        out = std::move(doc);
    } catch (const DepthExceeded&) {
        error = label + ": nesting deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    } catch (const DuplicateKey& d) {
        error = label + ": the key \"" + d.key + "\" appears twice in one object";
        return false;
    } catch (const json::parse_error& e) {
        // This handler stands before the one for json::exception, its base class, which would
        // otherwise take the error and lose the place.
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." — keep the reason.
        auto pos = what.find(": ");
        std::string reason = pos == std::string::npos ? what : what.substr(pos + 2);
        // The library counts bytes from 1, LineColumn offsets from 0.
        error = label + ": " + LineColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON (" + reason + ")";
        return false;
    } catch (const json::exception& e) {
        // A number too large for a double ("1e400") and the like: refused, never thrown on.
        std::string what = e.what();
        // Cuts the library's tag: "[json.exception.out_of_range.406] number overflow parsing
        // '1e400'" keeps the part after the bracket.
        auto pos = what.find("] ");
        error = label + ": not valid JSON (" + (pos == std::string::npos ? what : what.substr(pos + 2)) + ")";
        return false;
    }
    return true;
}

// The size is checked before the file is read, so an oversized file is refused without being
// loaded. `kept`, when given, receives the text after a successful parse and is otherwise left
// alone.
bool SceneFileLoader::ReadJson(const std::filesystem::path& file, json& out, std::string& error, std::string* kept) const {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) { error = file.string() + ": cannot read: " + ec.message(); return false; }
    if (size > limits_.maxBytes) {
        error = file.string() + ": file of " + std::to_string(size) + " bytes is larger than the limit of " +
                std::to_string(limits_.maxBytes) + " bytes";
        return false;
    }
    std::string text;
    if (!ReadTextFile(file, text)) { error = file.string() + ": cannot open"; return false; }
    // A file that grew since it was measured is held to the limit all the same.
    if (text.size() > size) text.resize(static_cast<size_t>(size));
    if (!ParseJson(text, file.string(), out, error)) return false;
    if (kept) *kept = std::move(text);
    return true;
}

// One build: the objects made so far, the reference fix-ups, the checks after them.
struct SceneFileLoader::Build {
    // The reader's queued fix-ups hold a reference to `reader`, so a Build must stay in one place
    // from the first object to the end of Finish.
    SceneFileLoader& loader;
    std::string label;
    FieldReader reader;
    // Counts descriptions taken up by BuildObject: an entry that names a template adds one, and
    // the template's root adds another.
    int objects = 0;
    std::string error;
    // A required field to look at again in Finish. The component belongs to the tree being built
    // and the field to the registry, so both must still be alive then.
    struct RefCheck {
        Component* component;
        const FieldInfo* field;
        std::string context;
    };
    std::vector<RefCheck> refChecks;
    std::vector<double> numbers;  // a field's numbers, for the range checks

    Build(SceneFileLoader& l, std::string lbl) : loader(l), label(std::move(lbl)), reader(l.assets_, l.registry_) {}

    // Returns false so that callers can fail in one statement. A full message reads: label, then
    // object "Canvas/Title", "tag", then "expected a text", joined by colons; with an empty
    // `where` the middle part is left out.
    bool Fail(const std::string& where, const std::string& what) {
        error = label + ": " + where + (where.empty() ? "" : ": ") + what;
        return false;
    }

    static std::string ObjectWhere(const std::string& path) { return "object \"" + path + "\""; }

    // An object's own keys, found in one pass over it.
    struct ObjectKeys {
        // Null means that the key is absent. The pointers lead into the document, which must
        // outlive this struct.
        const json* name = nullptr;
        const json* tag = nullptr;
        const json* active = nullptr;
        const json* position = nullptr;
        const json* rotation = nullptr;
        const json* scale = nullptr;
        const json* components = nullptr;
        const json* children = nullptr;
        const json* templateName = nullptr;
        const json* overrides = nullptr;

        // False for a key an object does not have.
        bool Take(const std::string& key, const json& value) {
            const json** slot = nullptr;
            // The length picks at most four candidates, so a key is compared with a few names
            // instead of ten.
            switch (key.size()) {
            case 3: if (key == "tag") slot = &tag; break;
            case 4: if (key == "name") slot = &name; break;
            case 5: if (key == "scale") slot = &scale; break;
            case 6: if (key == "active") slot = &active; break;
            case 8:
                if (key == "position") slot = &position;
                else if (key == "rotation") slot = &rotation;
                else if (key == "children") slot = &children;
                else if (key == "template") slot = &templateName;
                break;
            case 9: if (key == "overrides") slot = &overrides; break;
            case 10: if (key == "components") slot = &components; break;
            default: break;
            }
            if (!slot) return false;
            *slot = &value;
            return true;
        }
    };

    // A key that is absent leaves its value as it is, so an object made from a template keeps the
    // template's own position, rotation or scale unless the entry gives one.
    bool ReadTransform(const ObjectKeys& k, SceneObject& o, const std::string& where) {
        std::string err;
        if (k.position) {
            Vec3 p;
            if (!FieldTraits<Vec3>::Read(*k.position, p, reader, err)) return Fail(where + ", \"position\"", err);
            o.SetLocalPosition(p);
        }
        if (k.rotation) {
            Quat q;
            if (!FieldTraits<Quat>::Read(*k.rotation, q, reader, err)) return Fail(where + ", \"rotation\"", err);
            o.SetLocalRotation(q);
        }
        if (k.scale) {
            const json& s = *k.scale;
            Vec3 v;
            // A single number scales evenly: 2 gives Vec3::One() * 2.
            if (s.is_number()) v = Vec3::One() * s.get<float>();
            else if (!FieldTraits<Vec3>::Read(s, v, reader, err)) return Fail(where + ", \"scale\"", err);
            o.SetLocalScale(v);
        }
        return true;
    }

    bool ReadField(Component& c, const ComponentType& type, const FieldInfo& f, const json& value,
                   const std::string& where) {
        // Built in the reader's own string, which keeps its room from field to field.
        std::string& ctx = reader.context_;
        // Set before the read, because Defer copies this text into the fix-up that the read may
        // queue.
        ctx.assign(where).append(", component ").append(type.name).append(", field \"").append(f.name).append("\"");
        std::string err;
        if (!f.read(c, value, reader, err)) return Fail(ctx, err + " (" + f.label + ")");
        std::vector<double>& nums = numbers;
        nums.clear();
        // The limits are checked on the value now stored in the component, after conversion to the
        // field's type. A value out of range has been written by then, but the failed build is
        // thrown away with it.
        f.numbers(c, nums);
        for (double v : nums) {
            // Written as negations so that a NaN, for which any comparison is false, counts as out
            // of range. With Positive() the minimum is 0 and exclusive: 0 fails and 0.5 passes.
            if (f.min && (f.minExclusive ? !(v > *f.min) : !(v >= *f.min)))
                return Fail(ctx, FormatNumber(v) + " is out of range: must be " + (f.minExclusive ? "above " : "at least ") +
                                     FormatNumber(*f.min));
            if (f.max && !(v <= *f.max))
                return Fail(ctx, FormatNumber(v) + " is out of range: must be at most " + FormatNumber(*f.max));
        }
        // A reference is still null here even when its path is good, so the check for null waits
        // for Finish.
        if (f.required) refChecks.push_back({&c, &f, ctx});
        return true;
    }

    bool ReadComponent(SceneObject& o, const json& cj, const std::string& where, size_t index) {
        // A function, so that the text is put together on failure alone. It uses the index because
        // the type is not known yet.
        auto cwhere = [&] { return where + ", component " + std::to_string(index); };
        if (!cj.is_object()) return Fail(cwhere(), "expected an object with a \"type\"");
        auto typeAt = cj.find("type");
        if (typeAt == cj.end() || !typeAt->is_string()) return Fail(cwhere(), "missing \"type\"");
        const std::string& typeName = typeAt->get_ref<const std::string&>();
        const ComponentType* type = loader.registry_.Find(typeName);
        if (!type) return Fail(where, "unknown component type \"" + typeName + "\"");
        std::unique_ptr<Component> c = type->create();
        // Taken before the move below empties `c`; the object owns the component from then on.
        Component* raw = c.get();
        o.AddComponent(std::move(c), type->name);
        auto ctxBase = [&] { return where + ", component " + type->name; };
        // The library keeps keys sorted, so fields are read in alphabetical order and not as
        // written in the file. A field's reader must not count on another field having been read.
        for (auto& [key, value] : cj.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean()) return Fail(ctxBase() + ", \"enabled\"", "expected true or false");
                raw->SetEnabled(value.get<bool>());
                continue;
            }
            const FieldInfo* f = type->FindField(key);
            if (!f) return Fail(ctxBase(), "unknown field \"" + key + "\"");
            if (!ReadField(*raw, *type, *f, value, where)) return false;
        }
        // Asks whether the key is there at all. A required reference written as null passes here
        // and is refused in Finish.
        for (auto& f : type->fields)
            if (f.required && !cj.contains(f.name))
                return Fail(ctxBase() + ", field \"" + f.name + "\"", "required field is missing");
        return true;
    }

    // Sets single fields below `root` in list order, so for a plain value the later of two
    // overrides on one field wins. Each goes through ReadField and meets the same limits as a
    // value written in the component itself.
    bool ApplyOverrides(SceneObject& root, const json& list, const std::string& where) {
        if (!list.is_array()) return Fail(where + ", \"overrides\"", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& ov = list[i];
            std::string owhere = where + ", override " + std::to_string(i);
            if (!ov.is_object() || !ov.contains("component") || !ov.contains("field") || !ov.contains("value"))
                return Fail(owhere, "expected {\"object\", \"component\", \"field\", \"value\"}");
            // Checked first because the text reads below throw on a value of another kind.
            // "object" may be absent.
            for (const char* key : {"object", "component", "field"})
                if (ov.contains(key) && !ov[key].is_string()) return Fail(owhere + ", \"" + key + "\"", "expected a text");
            // The path starts below the root and does not name it: "Panel/Title" is a grandchild,
            // and an empty or absent path is the root itself.
            std::string path = ov.value("object", "");
            SceneObject* target = path.empty() ? &root : root.FindChild(path);
            if (!target) return Fail(owhere, "no object \"" + path + "\" below \"" + root.name() + "\"");
            const ComponentType* type = loader.registry_.Find(ov["component"].get<std::string>());
            if (!type) return Fail(owhere, "unknown component type \"" + ov["component"].get<std::string>() + "\"");
            Component* c = nullptr;
            for (auto& comp : target->components()) {
                const Component& ref = *comp;
                // The exact type is compared, so a component of a derived class does not match. Of
                // several of the type, the first is taken.
                if (std::type_index(typeid(ref)) == type->type) { c = comp.get(); break; }
            }
            if (!c) return Fail(owhere, "object has no " + type->name + " component");
            const FieldInfo* f = type->FindField(ov["field"].get<std::string>());
            if (!f) return Fail(owhere + ", component " + type->name, "unknown field \"" + ov["field"].get<std::string>() + "\"");
            if (!ReadField(*c, *type, *f, ov["value"], ObjectWhere(target->path()))) return false;
        }
        return true;
    }

    // Makes one object with everything below it, or returns null with `error` set. The order
    // matters: the template comes first, then the entry's own name, tag, transform, components and
    // children on top of it, and the overrides last.
    std::unique_ptr<SceneObject> BuildObject(const json& j, const std::string& parentPath) {
        if (!j.is_object()) { Fail(parentPath.empty() ? "" : ObjectWhere(parentPath), "expected an object description"); return nullptr; }
        // With a limit of 100 the 101st description fails. The count runs through templates as
        // well, so a short file that repeats a large template is held to it too.
        if (++objects > loader.limits_.maxObjects) {
            Fail("", "more than " + std::to_string(loader.limits_.maxObjects) + " objects");
            return nullptr;
        }
        ObjectKeys k;
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        // Where the object is, for the messages before it is made (a template may rename it).
        auto whereNamed = [&] { return ObjectWhere(parentPath.empty() ? name : parentPath + "/" + name); };
        for (auto& [key, value] : j.items())
            if (!k.Take(key, value)) { Fail(whereNamed(), "unknown key \"" + key + "\""); return nullptr; }

        std::unique_ptr<SceneObject> o;
        if (k.templateName) {
            if (!k.templateName->is_string()) { Fail(whereNamed() + ", \"template\"", "expected a template name"); return nullptr; }
            std::string err;
            const Template* t = loader.assets_.Get<Template>(k.templateName->get<std::string>(), &err);
            if (!t) { Fail(whereNamed() + ", \"template\"", err); return nullptr; }
            // The template's own references resolve inside the template.
            auto outerScope = reader.findByPath;
            std::string rootName = NameOf(t->root);
            // One holder per use of the template, so that two objects made from it each resolve
            // references to their own parts. It is empty until the root exists, and the lookup
            // finds nothing until then.
            auto holder = std::make_shared<SceneObject*>(nullptr);
            // Paths go by the root's name in the template file: with the root "Button",
            // "Button/Label" finds the child Label even when this object is renamed to "Play". An
            // empty path or "." is the root.
            reader.findByPath = [holder, rootName](const std::string& p) -> SceneObject* {
                SceneObject* r = *holder;
                if (!r) return nullptr;
                if (p == rootName || p.empty() || p == ".") return r;
                if (p.rfind(rootName + "/", 0) == 0) return r->FindChild(p.substr(rootName.size() + 1));
                return nullptr;
            };
            // Same parent path, so messages from inside the template show the object under its
            // name in the template; the new name is set afterwards.
            o = BuildObject(t->root, parentPath);
            // Put back before the result is looked at. What this entry adds itself, its overrides
            // included, resolves in the surrounding file and not inside the template.
            reader.findByPath = outerScope;
            if (!o) return nullptr;
            *holder = o.get();
            if (!name.empty()) o->SetName(name);
        } else {
            // There is no name to show, so the message points at the parent.
            if (name.empty()) { Fail(parentPath.empty() ? "" : ObjectWhere(parentPath), "object without a \"name\""); return nullptr; }
            o = std::make_unique<SceneObject>(name);
        }
        // Taken from the object, not from the entry: with a template and no name given, it is the
        // template root's name.
        const std::string path = parentPath.empty() ? o->name() : parentPath + "/" + o->name();
        const std::string where = ObjectWhere(path);
        if (k.tag) {
            if (!k.tag->is_string()) { Fail(where + ", \"tag\"", "expected a text"); return nullptr; }
            o->SetTag(k.tag->get<std::string>());
        }
        if (k.active) {
            if (!k.active->is_boolean()) { Fail(where + ", \"active\"", "expected true or false"); return nullptr; }
            o->SetActive(k.active->get<bool>());
        }
        if (!ReadTransform(k, *o, where)) return nullptr;
        // Components are read before the children exist. A reference to a child still works, since
        // it waits in the queue.
        if (k.components) {
            const json& cs = *k.components;
            if (!cs.is_array()) { Fail(where + ", \"components\"", "expected a list"); return nullptr; }
            for (size_t i = 0; i < cs.size(); ++i)
                if (!ReadComponent(*o, cs[i], where, i)) return nullptr;
        }
        if (k.children) {
            const json& ch = *k.children;
            if (!ch.is_array()) { Fail(where + ", \"children\"", "expected a list"); return nullptr; }
            std::set<std::string> names;
            for (const json& cj : ch) {
                auto c = BuildObject(cj, path);
                if (!c) return nullptr;
                // Compares final names: two entries using the same template without a name of
                // their own both carry its root's name, and the second is refused.
                if (!UniqueName(names, *c, path)) return nullptr;
                AdoptChild(*o, std::move(c));
            }
        }
        // After the children, so that an override can reach the ones this entry adds as well as
        // those from the template.
        if (k.overrides && !ApplyOverrides(*o, *k.overrides, where)) return nullptr;
        return o;
    }

    // References name objects by path: two siblings of one name would make one of them
    // unreachable, and a reference to it would silently find the other.
    bool UniqueName(std::set<std::string>& names, const SceneObject& o, const std::string& parentPath) {
        if (names.insert(o.name()).second) return true;
        return Fail(ObjectWhere(parentPath.empty() ? o.name() : parentPath + "/" + o.name()),
                    "a second object of this name under the same parent");
    }

    // Objects outside the world are parented without the world's bookkeeping.
    static void AdoptChild(SceneObject& parent, std::unique_ptr<SceneObject> child);

    // Call once, when the objects are in place and can be found from their scopes. Any failure
    // leaves the tree partly resolved, and callers discard it.
    bool Finish() {
        for (auto& p : reader.fixups_) {
            // The fix-up looks paths up through the reader, so its own scope goes in first;
            // otherwise a template's "Button/Label" would be searched for in the wrong tree. A
            // fix-up must not queue another, since this loop walks the queue itself.
            reader.findByPath = p.scope;
            std::string err;
            if (!p.fix(err)) return Fail(p.context, err);
        }
        reader.fixups_.clear();
        // After the fix-ups, which give the references their values. Before them every path
        // reference would count as missing.
        for (auto& rc : refChecks)
            if (rc.field->isNullRef(*rc.component)) return Fail(rc.context, "required reference is missing (null)");
        return true;
    }
};

}  // namespace platform

// SceneObject keeps its child list private; the loader is a friend through Scene's helper.
#include "platform/core/Scene.h"

namespace platform {

void SceneFileLoader::Build::AdoptChild(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    Scene::AdoptDetached(parent, std::move(child));
}

// `roots` is replaced on success and untouched on failure.
bool SceneFileLoader::BuildScene(const json& doc, const std::string& label,
                                 std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error) {
    Build b(*this, label);
    if (!doc.is_object()) { error = label + ": expected an object {\"objects\": [...]}"; return false; }
    // "comment" is allowed at the top and ignored. Refusing other keys makes a misspelt "objects"
    // show up by name.
    for (auto& [key, value] : doc.items())
        if (key != "objects" && key != "comment") { error = label + ": unknown key \"" + key + "\""; return false; }
    if (!doc.contains("objects") || !doc["objects"].is_array()) { error = label + ": missing the list \"objects\""; return false; }
    std::vector<std::unique_ptr<SceneObject>> built;
    // The lookup searches this list when Finish runs, by which time it holds all the roots, so an
    // object may refer to one described after it.
    auto* builtPtr = &built;
    b.reader.findByPath = [builtPtr](const std::string& p) -> SceneObject* {
        auto slash = p.find('/');
        // "Canvas/PlayPanel/PlayButton" splits into the root "Canvas" and the rest for FindChild.
        // Without a slash, substr up to npos gives the whole path, and the root itself is
        // returned.
        std::string first = p.substr(0, slash);
        for (auto& r : *builtPtr)
            if (r->name() == first) return slash == std::string::npos ? r.get() : r->FindChild(p.substr(slash + 1));
        return nullptr;
    };
    std::set<std::string> names;
    for (const json& oj : doc["objects"]) {
        auto o = b.BuildObject(oj, "");
        if (!o || !b.UniqueName(names, *o, "")) { error = b.error; return false; }
        built.push_back(std::move(o));
    }
    if (!b.Finish()) { error = b.error; return false; }
    // After Finish, because the lookup points at the local list, which the move empties.
    roots = std::move(built);
    return true;
}

// Builds a fresh copy of the template standing on its own, with its file as the label of messages.
// Its lookup follows the same rules as the one in BuildObject, and the two have to agree, or a
// template could pass here and fail inside a scene.
std::unique_ptr<SceneObject> SceneFileLoader::BuildTemplate(const Template& t, std::string& error) {
    Build b(*this, t.file);
    auto holder = std::make_shared<SceneObject*>(nullptr);
    std::string rootName = NameOf(t.root);
    b.reader.findByPath = [holder, rootName](const std::string& p) -> SceneObject* {
        SceneObject* r = *holder;
        if (!r) return nullptr;
        if (p == rootName || p.empty() || p == ".") return r;
        if (p.rfind(rootName + "/", 0) == 0) return r->FindChild(p.substr(rootName.size() + 1));
        return nullptr;
    };
    auto o = b.BuildObject(t.root, "");
    if (!o) { error = b.error; return nullptr; }
    *holder = o.get();
    // The holder is filled just before this, because the fix-ups run here need the root.
    if (!b.Finish()) { error = b.error; return nullptr; }
    return o;
}

// Teaches the library to load templates by name. The loader keeps a reference to `registry`, which
// must live as long as the library may load, and its own copy of the limits.
void SceneFileLoader::InstallTemplateLoader(AssetLibrary& assets, ComponentRegistry& registry, SceneFileLimits limits) {
    assets.SetLoader<Template>([&registry, limits](const std::string& ref, AssetLibrary& lib, std::string* error) -> std::unique_ptr<Asset> {
        std::filesystem::path file = lib.Locate("templates/" + ref + ".json");
        if (file.empty()) { *error = "no template \"" + ref + "\" (templates/" + ref + ".json)"; return nullptr; }
        // Uses the library that is doing the loading, so templates and assets named inside this
        // one are fetched from it too.
        SceneFileLoader loader(registry, lib, limits);
        auto t = std::make_unique<Template>();
        t->file = file.string();
        std::string err;
        if (!loader.ReadJson(file, t->root, err)) { *error = err; return nullptr; }
        // Built once now, so that a bad template fails here and never at run time.
        if (!loader.BuildTemplate(*t, err)) { *error = err; return nullptr; }
        // The object built for the check is gone by now. The Template keeps the document, from
        // which BuildObject makes a new copy at each use.
        return t;
    });
}

}  // namespace platform
