// What g++ expects from a C library and C++ run-time even in a freestanding program.
#include <cstddef>
#include <cstdint>
#include "platform/runtime.h"

extern "C" {
// The compiler emits calls to these for struct copies, clears and comparisons.
// String instructions: DS = ES and the direction flag clear throughout the program.
void* memcpy(void* destination, const void* source, size_t bytes) {
    uint32_t di = uint32_t(reinterpret_cast<uintptr_t>(destination)), si = uint32_t(reinterpret_cast<uintptr_t>(source));
    uint32_t count = bytes, cx;
    // The count goes through ECX, an early-clobbered output that no input may share.
    asm volatile("movl %3, %%ecx\n\tshrl $2, %%ecx\n\trep movsl\n\tmovl %3, %%ecx\n\tandl $3, %%ecx\n\trep movsb"
                 : "+D"(di), "+S"(si), "=&c"(cx)
                 : "r"(count)
                 : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t bytes) {
    auto* d = static_cast<uint8_t*>(destination);
    auto* s = static_cast<const uint8_t*>(source);
    if (d < s || d >= s + bytes) return memcpy(destination, source, bytes);
    while (bytes--) d[bytes] = s[bytes];
    return destination;
}

void* memset(void* destination, int value, size_t bytes) {
    uint32_t di = uint32_t(reinterpret_cast<uintptr_t>(destination)), cx = bytes;
    asm volatile("rep stosb" : "+D"(di), "+c"(cx) : "a"(value) : "memory");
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
