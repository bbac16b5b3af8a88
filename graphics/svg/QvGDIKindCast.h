// A checked down-cast for the reader's and writer's walks over drawing objects. dynamic_cast
// walks the class tree on every call, comparing type names; this asks it once per dynamic
// type (and thread) and keeps the answer.
#pragma once

#include <typeinfo>

template <class T, class B> T* QvGDIKindCast(B* AObject) {
    if (!AObject) return nullptr;
    struct TEntry {
        const std::type_info* Type;
        bool Is;
    };
    constexpr int kSize = 32;
    thread_local TEntry cache[kSize];
    thread_local int count = 0;
    const std::type_info* type = &typeid(*AObject);
    for (int i = 0; i < count; ++i)
        if (cache[i].Type == type) return cache[i].Is ? static_cast<T*>(AObject) : nullptr;
    T* result = dynamic_cast<T*>(AObject);
    if (count < kSize) cache[count++] = {type, result != nullptr};
    return result;
}
