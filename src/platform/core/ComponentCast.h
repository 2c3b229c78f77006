#pragma once
#include <atomic>
#include <cstdint>
#include <typeinfo>

#include "platform/core/Component.h"

namespace platform {

// dynamic_cast for components, remembered per concrete type: whether a component of type D is
// a T, and where its T is, never changes, so the answer is looked up after the first time.
// Answers c as a T, or null. Each entry is one word, so threads may share the table.
template <class T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    constexpr int kSlots = 256;  // room for every type a frame meets, so none pushes another out
    constexpr uint64_t kNotOne = 0xffff;
    static std::atomic<uint64_t> table[kSlots];
    // Named first: g++ 12 answers the static type for &typeid(*c) inside reinterpret_cast here.
    const std::type_info& type = typeid(*c);
    const auto key = reinterpret_cast<uintptr_t>(&type);
    auto& slot = table[((key >> 4) ^ (key >> 10)) & (kSlots - 1)];
    const uint64_t entry = slot.load(std::memory_order_relaxed);
    if ((entry >> 16) == key) {
        const uint64_t low = entry & 0xffff;
        if (low == kNotOne) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + (static_cast<int64_t>(low) - 0x8000));
    }
    T* t = dynamic_cast<T*>(c);
    const int64_t offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
    // Kept only when the key and the offset fit the word.
    if ((static_cast<uint64_t>(key) >> 48) == 0 && offset > -0x8000 && offset < 0x7fff)
        slot.store((static_cast<uint64_t>(key) << 16) | (t ? static_cast<uint64_t>(offset + 0x8000) : kNotOne),
                   std::memory_order_relaxed);
    return t;
}

template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace platform
