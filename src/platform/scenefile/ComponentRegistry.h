#pragma once
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/scenefile/FieldTraits.h"

namespace platform {

// One scene-data field of a component type. Its accessors are plain functions over the member
// pointer kept in `where`: a lambda in a std::function per field would carry a long type name
// each, hundreds of kilobytes in all, which the browser build would download.
struct FieldInfo {
    std::string name;
    std::string label;  // the kind of value, for messages
    bool required = false;
    std::optional<double> min, max;
    bool minExclusive = false;

    bool read(Component& c, const nlohmann::json& j, FieldReader& r, std::string& err) const {
        if (!read_(*this, c, j, r, err)) return false;
        if (afterRead) afterRead(c, r);
        return true;
    }
    bool isNullRef(const Component& c) const { return isNullRef_(*this, c); }
    void numbers(const Component& c, std::vector<double>& out) const { numbers_(*this, c, out); }

    // Where the value lives: a member pointer, two for a member of a member, or a static's address.
    alignas(std::max_align_t) unsigned char where[4 * sizeof(void*)] = {};
    bool (*read_)(const FieldInfo&, Component&, const nlohmann::json&, FieldReader&, std::string&) = nullptr;
    bool (*isNullRef_)(const FieldInfo&, const Component&) = nullptr;
    void (*numbers_)(const FieldInfo&, const Component&, std::vector<double>&) = nullptr;
    // A type's own step after a good read, such as a check deferred until the file is built.
    std::function<void(Component&, FieldReader&)> afterRead;
};

// A component type as scene files know it: its name, fields and bindable operations.
struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::unique_ptr<Component> (*create)() = nullptr;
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
        struct At {
            F C::*member;
            static F& Of(const FieldInfo& f, Component& c) { return static_cast<C&>(c).*Load<At>(f).member; }
        };
        return Add<F, At>(name, At{member});
    }

    // A field of a member struct: a description that several component types share.
    template <class S, class F>
    FieldBuilder Field(const char* name, S C::*outer, F S::*inner) {
        struct At {
            S C::*outer;
            F S::*inner;
            static F& Of(const FieldInfo& f, Component& c) {
                const At a = Load<At>(f);
                return (static_cast<C&>(c).*a.outer).*a.inner;
            }
        };
        return Add<F, At>(name, At{outer, inner});
    }

    // A field with one copy for the whole type (a static member): a scene file that sets it
    // writes that one copy, for every component of the type.
    template <class F>
    FieldBuilder SharedField(const char* name, F* storage) {
        struct At {
            F* storage;
            static F& Of(const FieldInfo& f, Component&) { return *Load<At>(f).storage; }
        };
        return Add<F, At>(name, At{storage});
    }

    // An operation that interface buttons may be bound to by name.
    void Operation(const char* name, void (C::*fn)()) {
        t_.operations[name] = [fn](Component& c) { (static_cast<C&>(c).*fn)(); };
    }

private:
    template <class At>
    static At Load(const FieldInfo& f) {
        At a;
        std::memcpy(static_cast<void*>(&a), f.where, sizeof(At));
        return a;
    }
    template <class F, class At>
    FieldBuilder Add(const char* name, const At& at) {
        static_assert(sizeof(At) <= sizeof(FieldInfo::where) && std::is_trivially_copyable_v<At>);
        FieldInfo f;
        f.name = name;
        f.label = FieldTraits<F>::Label();
        std::memcpy(f.where, static_cast<const void*>(&at), sizeof(At));
        f.read_ = [](const FieldInfo& fi, Component& c, const nlohmann::json& j, FieldReader& r, std::string& err) {
            return FieldTraits<F>::Read(j, At::Of(fi, c), r, err);
        };
        // Reading a value never changes the component.
        f.isNullRef_ = [](const FieldInfo& fi, const Component& c) { return IsNullRef(At::Of(fi, const_cast<Component&>(c))); };
        f.numbers_ = [](const FieldInfo& fi, const Component& c, std::vector<double>& out) {
            NumbersOf(At::Of(fi, const_cast<Component&>(c)), out);
        };
        t_.fields.push_back(std::move(f));
        return FieldBuilder(t_.fields.back());
    }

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
