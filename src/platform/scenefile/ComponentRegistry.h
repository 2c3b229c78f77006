#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/scenefile/FieldTraits.h"

namespace platform {

// One scene-data field of a component type.
struct FieldInfo {
    std::string name;
    std::string label;  // the kind of value, for messages
    bool required = false;
    std::optional<double> min, max;
    bool minExclusive = false;
    std::function<bool(Component&, const nlohmann::json&, FieldReader&, std::string& err)> read;
    std::function<bool(const Component&)> isNullRef;
    std::function<void(const Component&, std::vector<double>&)> numbers;
};

// A component type as scene files know it: its name, fields and bindable operations.
struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::map<std::string, std::function<void(Component&)>> operations;
    const FieldInfo* FindField(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

template <class C>
class TypeBuilder;

// Chained limits on the field just declared.
class FieldBuilder {
public:
    explicit FieldBuilder(FieldInfo& f) : f_(f) {}
    FieldBuilder& Required() { f_.required = true; return *this; }
    FieldBuilder& Min(double v) { f_.min = v; f_.minExclusive = false; return *this; }
    FieldBuilder& Max(double v) { f_.max = v; return *this; }
    FieldBuilder& Range(double lo, double hi) { f_.min = lo; f_.max = hi; f_.minExclusive = false; return *this; }
    FieldBuilder& Positive() { f_.min = 0; f_.minExclusive = true; return *this; }

private:
    FieldInfo& f_;
};

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& t) : t_(t) {}

    template <class F>
    FieldBuilder Field(const char* name, F C::*member) {
        FieldInfo f;
        f.name = name;
        f.label = FieldTraits<F>::Label();
        f.read = [member](Component& c, const nlohmann::json& j, FieldReader& r, std::string& err) {
            return FieldTraits<F>::Read(j, static_cast<C&>(c).*member, r, err);
        };
        f.isNullRef = [member](const Component& c) { return IsNullRef(static_cast<const C&>(c).*member); };
        f.numbers = [member](const Component& c, std::vector<double>& out) { NumbersOf(static_cast<const C&>(c).*member, out); };
        t_.fields.push_back(std::move(f));
        return FieldBuilder(t_.fields.back());
    }

    // A field of a member struct: a description that several component types share.
    template <class S, class F>
    FieldBuilder Field(const char* name, S C::*outer, F S::*inner) {
        FieldInfo f;
        f.name = name;
        f.label = FieldTraits<F>::Label();
        f.read = [outer, inner](Component& c, const nlohmann::json& j, FieldReader& r, std::string& err) {
            return FieldTraits<F>::Read(j, (static_cast<C&>(c).*outer).*inner, r, err);
        };
        f.isNullRef = [outer, inner](const Component& c) { return IsNullRef((static_cast<const C&>(c).*outer).*inner); };
        f.numbers = [outer, inner](const Component& c, std::vector<double>& out) {
            NumbersOf((static_cast<const C&>(c).*outer).*inner, out);
        };
        t_.fields.push_back(std::move(f));
        return FieldBuilder(t_.fields.back());
    }

    // A field with one copy for the whole type (a static member): a scene file that sets it
    // writes that one copy, for every component of the type.
    template <class F>
    FieldBuilder SharedField(const char* name, F* storage) {
        FieldInfo f;
        f.name = name;
        f.label = FieldTraits<F>::Label();
        f.read = [storage](Component&, const nlohmann::json& j, FieldReader& r, std::string& err) {
            return FieldTraits<F>::Read(j, *storage, r, err);
        };
        f.isNullRef = [storage](const Component&) { return IsNullRef(*storage); };
        f.numbers = [storage](const Component&, std::vector<double>& out) { NumbersOf(*storage, out); };
        t_.fields.push_back(std::move(f));
        return FieldBuilder(t_.fields.back());
    }

    // An operation that interface buttons may be bound to by name.
    void Operation(const char* name, void (C::*fn)()) {
        t_.operations[name] = [fn](Component& c) { (static_cast<C&>(c).*fn)(); };
    }

private:
    ComponentType& t_;
};

// Every component type that scene files may name.
class ComponentRegistry {
public:
    template <class C>
    ComponentType& Register(const std::string& name) {
        auto t = std::make_unique<ComponentType>();
        t->name = name;
        t->type = std::type_index(typeid(C));
        t->create = [] { return std::unique_ptr<Component>(new C()); };
        ComponentType& ref = *t;
        byType_[ref.type] = &ref;
        types_[name] = std::move(t);
        if constexpr (requires(TypeBuilder<C>& b) { C::Describe(b); }) {
            TypeBuilder<C> b(ref);
            C::Describe(b);
        }
        return ref;
    }
    const ComponentType* Find(const std::string& name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : it->second.get();
    }
    const ComponentType* Find(const std::type_info& type) const {
        auto it = byType_.find(std::type_index(type));
        return it == byType_.end() ? nullptr : it->second;
    }
    const ComponentType* TypeOf(const Component& c) const { return Find(typeid(c)); }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (auto& [k, v] : types_) n.push_back(k);
        return n;
    }
    // The process-wide name lookup for messages about component references.
    static ComponentRegistry*& Default();

private:
    std::map<std::string, std::unique_ptr<ComponentType>> types_;
    std::map<std::type_index, ComponentType*> byType_;
};

}  // namespace platform
