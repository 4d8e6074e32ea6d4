// A data file's bytes in the tests: built from records, joined, and compared whole.
#pragma once
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes BytesOf(const T& record) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
