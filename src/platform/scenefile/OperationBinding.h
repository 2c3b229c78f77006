#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/scenefile/FieldTraits.h"

namespace platform {

// A button's press: an operation bound by name on a component of an object in the same file,
// written {"object": "GameScripts", "call": "PlayClicked"}. Checked when the file loads.
struct OperationBinding {
    Component* target = nullptr;
    std::string operation;
    std::function<void(Component&)> fn;
    explicit operator bool() const { return target && fn; }
    void Invoke() const {
        if (target && fn) fn(*target);
    }
};

template <>
struct FieldTraits<OperationBinding> {
    static std::string Label() { return "operation binding"; }
    static bool Read(const nlohmann::json& j, OperationBinding& out, FieldReader& r, std::string& err);
};

bool IsNullRef(const OperationBinding& b);

}  // namespace platform
