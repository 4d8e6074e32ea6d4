// Length-prefixed strings of fixed capacity, laid out as the data files store them.
#pragma once
#include <cstdint>

template <int Capacity>
struct PString {
    static_assert(Capacity > 0 && Capacity <= 255, "a length byte holds at most 255");
    uint8_t length;
    char text[Capacity];

    static constexpr int capacity = Capacity;
    // A length byte read from a damaged file may exceed the capacity: never trust it.
    int Length() const { return length > Capacity ? Capacity : length; }
    char operator[](int i) const { return text[i]; }

    void Clear() { length = 0; }
    void Assign(const char* zeroTerminated) {
        length = 0;
        Append(zeroTerminated);
    }
    template <int Other>
    void Assign(const PString<Other>& other) {
        length = 0;
        Append(other);
    }
    void Append(char c) {
        int n = Length();
        if (n < Capacity) {
            text[n] = c;
            length = uint8_t(n + 1);
        }
    }
    void Append(const char* zeroTerminated) {
        while (*zeroTerminated) Append(*zeroTerminated++);
    }
    template <int Other>
    void Append(const PString<Other>& other) {
        for (int i = 0; i < other.Length(); ++i) Append(other.text[i]);
    }
    // Decimal, with a minus sign for negatives, no leading zeros or blanks.
    void AppendDecimal(int32_t value) {
        char digits[12];
        int count = 0;
        uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
        do {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) Append('-');
        while (count > 0) Append(digits[--count]);
    }
    // Zero-terminated copy for DOS calls; the buffer holds Capacity + 1 characters.
    void CopyTo(char (&zeroTerminated)[Capacity + 1]) const {
        int n = Length();
        for (int i = 0; i < n; ++i) zeroTerminated[i] = text[i];
        zeroTerminated[n] = 0;
    }
    bool Equals(const char* zeroTerminated) const {
        int n = Length();
        for (int i = 0; i < n; ++i)
            if (zeroTerminated[i] != text[i]) return false;
        return zeroTerminated[n] == 0;
    }
};

template <int A, int B>
bool operator==(const PString<A>& a, const PString<B>& b) {
    if (a.Length() != b.Length()) return false;
    for (int i = 0; i < a.Length(); ++i)
        if (a.text[i] != b.text[i]) return false;
    return true;
}

// Plain comparison: codes one by one, a prefix before the longer string.
template <int A, int B>
int Compare(const PString<A>& a, const PString<B>& b) {
    int n = a.Length() < b.Length() ? a.Length() : b.Length();
    for (int i = 0; i < n; ++i) {
        uint8_t x = uint8_t(a.text[i]), y = uint8_t(b.text[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.Length() - b.Length();
}

// Removes characters of codes 0 to 32 at both ends.
template <int Capacity>
PString<Capacity> Trimmed(const PString<Capacity>& s) {
    int first = 0, last = s.Length();
    while (first < last && uint8_t(s.text[first]) <= 32) ++first;
    while (last > first && uint8_t(s.text[last - 1]) <= 32) --last;
    PString<Capacity> result;
    result.length = uint8_t(last - first);
    for (int i = first; i < last; ++i) result.text[i - first] = s.text[i];
    return result;
}

using String255 = PString<255>;
