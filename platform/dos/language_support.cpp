// What g++ expects from a C library and C++ run-time even in a freestanding program.
#include <cstddef>
#include <cstdint>
#include "platform/runtime.h"

extern "C" {
// The compiler emits calls to these for struct copies, clears and comparisons.
void* memcpy(void* destination, const void* source, size_t bytes) {
    auto* d = static_cast<uint8_t*>(destination);
    auto* s = static_cast<const uint8_t*>(source);
    while (bytes--) *d++ = *s++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t bytes) {
    auto* d = static_cast<uint8_t*>(destination);
    auto* s = static_cast<const uint8_t*>(source);
    if (d < s) {
        while (bytes--) *d++ = *s++;
    } else {
        while (bytes--) d[bytes] = s[bytes];
    }
    return destination;
}

void* memset(void* destination, int value, size_t bytes) {
    auto* d = static_cast<uint8_t*>(destination);
    while (bytes--) *d++ = uint8_t(value);
    return destination;
}

int memcmp(const void* a, const void* b, size_t bytes) {
    auto* x = static_cast<const uint8_t*>(a);
    auto* y = static_cast<const uint8_t*>(b);
    for (; bytes--; ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// A pure virtual called through a half-built object: a program fault, not a user error.
void __cxa_pure_virtual() { RunErrorStop(211); }
}

// Virtual destructors reference the sized delete; objects here never live on a C++ heap.
void operator delete(void*, size_t) noexcept {}
void operator delete(void*) noexcept {}
