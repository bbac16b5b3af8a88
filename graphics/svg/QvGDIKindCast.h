// A checked down-cast for the reader's and writer's walks over drawing objects. dynamic_cast
// walks the class tree on every call, comparing type names; this asks it once per dynamic
// type (and thread) and keeps the answer in a small table found by the type's address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

template <class T, class B> T* QvGDIKindCast(B* AObject) {
    if (!AObject) return nullptr;
    struct TEntry {
        const std::type_info* Type;
        bool Is;
    };
    constexpr size_t kSize = 64; // a power of two, more than the kinds of objects
    thread_local TEntry cache[kSize];
    const std::type_info* type = &typeid(*AObject);
    // type_info objects lie 16 bytes or more apart.
    size_t slot = (reinterpret_cast<uintptr_t>(type) >> 4) & (kSize - 1);
    for (size_t probe = 0; probe < kSize; ++probe, slot = (slot + 1) & (kSize - 1)) {
        if (cache[slot].Type == type) return cache[slot].Is ? static_cast<T*>(AObject) : nullptr;
        if (!cache[slot].Type) {
            T* result = dynamic_cast<T*>(AObject);
            cache[slot] = {type, result != nullptr};
            return result;
        }
    }
    return dynamic_cast<T*>(AObject); // the table is full
}
