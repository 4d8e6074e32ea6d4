// Far memory through FS (reads) and ES (writes); ES is put back at once because C++ assumes ES = DS.
#include "platform/far_pointer.h"

uint8_t FarRead8(FarPtr p) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0" : "=q"(value) : "r"(p.segment), "r"(uint32_t(p.offset)));
    return value;
}

uint16_t FarRead16(FarPtr p) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0" : "=r"(value) : "r"(p.segment), "r"(uint32_t(p.offset)));
    return value;
}

uint32_t FarRead32(FarPtr p) {
    uint32_t value;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%k2), %0" : "=r"(value) : "r"(p.segment), "r"(uint32_t(p.offset)));
    return value;
}

void FarWrite8(FarPtr p, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)" : : "r"(p.segment), "r"(uint32_t(p.offset)), "q"(value) : "memory");
}

void FarWrite16(FarPtr p, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)" : : "r"(p.segment), "r"(uint32_t(p.offset)), "r"(value) : "memory");
}

void FarWrite32(FarPtr p, uint32_t value) {
    asm volatile("movw %w0, %%fs\n\tmovl %2, %%fs:(%k1)" : : "r"(p.segment), "r"(uint32_t(p.offset)), "r"(value) : "memory");
}

// Four bytes a move, then the rest. The count goes through ECX, which the compiler must not
// give to any input: it is an early-clobbered output.
void FarCopyIn(void* nearDestination, FarPtr source, uint16_t bytes) {
    uint32_t di = uint32_t(reinterpret_cast<uintptr_t>(nearDestination));
    uint32_t si = source.offset, count = bytes, cx;
    asm volatile("movw %w4, %%fs\n\tmovl %3, %%ecx\n\tshrl $2, %%ecx\n\trep movsl %%fs:(%%si), %%es:(%%di)\n\t"
                 "movl %3, %%ecx\n\tandl $3, %%ecx\n\trep movsb %%fs:(%%si), %%es:(%%di)"
                 : "+D"(di), "+S"(si), "=&c"(cx)
                 : "r"(count), "r"(source.segment)
                 : "memory");
}

void FarCopyOut(FarPtr destination, const void* nearSource, uint16_t bytes) {
    uint32_t si = uint32_t(reinterpret_cast<uintptr_t>(nearSource));
    uint32_t di = destination.offset, count = bytes, cx;
    asm volatile("pushw %%es\n\tmovw %w4, %%es\n\tmovl %3, %%ecx\n\tshrl $2, %%ecx\n\trep movsl\n\t"
                 "movl %3, %%ecx\n\tandl $3, %%ecx\n\trep movsb\n\tpopw %%es"
                 : "+D"(di), "+S"(si), "=&c"(cx)
                 : "r"(count), "r"(destination.segment)
                 : "memory");
}

void FarCopy(FarPtr destination, FarPtr source, uint16_t bytes) {
    // Overlapping blocks copy backwards, so the same call moves memory up or down.
    uint32_t from = LinearAddress(source), to = LinearAddress(destination);
    if (to > from && to < from + bytes) {
        if (bytes == 0) return;
        uint32_t si = uint32_t(source.offset) + bytes - 1, di = uint32_t(destination.offset) + bytes - 1, cx = bytes;
        asm volatile("pushw %%es\n\tmovw %w3, %%fs\n\tmovw %w4, %%es\n\tstd\n\trep movsb %%fs:(%%si), %%es:(%%di)\n\tcld\n\tpopw %%es"
                     : "+D"(di), "+S"(si), "+c"(cx)
                     : "r"(source.segment), "r"(destination.segment)
                     : "memory");
        return;
    }
    uint32_t si = source.offset, di = destination.offset, count = bytes, cx;
    asm volatile("pushw %%es\n\tmovw %w4, %%fs\n\tmovw %w5, %%es\n\tmovl %3, %%ecx\n\tshrl $2, %%ecx\n\t"
                 "rep movsl %%fs:(%%si), %%es:(%%di)\n\tmovl %3, %%ecx\n\tandl $3, %%ecx\n\t"
                 "rep movsb %%fs:(%%si), %%es:(%%di)\n\tpopw %%es"
                 : "+D"(di), "+S"(si), "=&c"(cx)
                 : "r"(count), "r"(source.segment), "r"(destination.segment)
                 : "memory");
}

void FarFill(FarPtr destination, uint8_t value, uint16_t bytes) {
    uint32_t di = destination.offset, cx = bytes;
    asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep stosb\n\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : "r"(destination.segment), "a"(value)
                 : "memory");
}

// Four bytes a turn, each XORed from memory into the sum and multiplied: two instructions a
// byte. Every register the loop changes is an early-clobbered output, shared with no input.
uint32_t FarFnv1a(uint32_t sum, FarPtr bytes, uint16_t count) {
    uint32_t si = bytes.offset, groups = count >> 2, rest = count & 3u;
    asm volatile("movw %w4, %%fs\n\t"
                 "testw %%cx, %%cx\n\tjz 2f\n"
                 "1:\n\t"
                 "xorb %%fs:(%%si), %%al\n\timull $16777619, %%eax, %%eax\n\t"
                 "xorb %%fs:1(%%si), %%al\n\timull $16777619, %%eax, %%eax\n\t"
                 "xorb %%fs:2(%%si), %%al\n\timull $16777619, %%eax, %%eax\n\t"
                 "xorb %%fs:3(%%si), %%al\n\timull $16777619, %%eax, %%eax\n\t"
                 "addw $4, %%si\n\tdecw %%cx\n\tjnz 1b\n"
                 "2:\n\t"
                 "testw %%dx, %%dx\n\tjz 4f\n"
                 "3:\n\t"
                 "xorb %%fs:(%%si), %%al\n\timull $16777619, %%eax, %%eax\n\t"
                 "incw %%si\n\tdecw %%dx\n\tjnz 3b\n"
                 "4:"
                 : "+&a"(sum), "+&S"(si), "+&c"(groups), "+&d"(rest)
                 : "r"(bytes.segment)
                 : "cc");
    return sum;
}

// REPE CMPSB from DS:SI (the near object) against ES:DI.
bool FarEqual(FarPtr far, const void* nearObject, uint16_t count) {
    uint32_t si = uint32_t(reinterpret_cast<uintptr_t>(nearObject)), di = far.offset, cx = count;
    uint8_t equal;
    asm volatile("pushw %%es\n\tmovw %w4, %%es\n\tcld\n\trepe cmpsb %%es:(%%di), (%%si)\n\tsete %b3\n\tpopw %%es"
                 : "+S"(si), "+D"(di), "+c"(cx), "=q"(equal)
                 : "r"(far.segment)
                 : "cc", "memory");
    return count == 0 || equal != 0;
}

// Eight words a turn, each added from memory: two instructions a word.
void FarWordSums(uint32_t& sum, uint32_t& sumOfSums, FarPtr words, uint16_t count) {
    uint32_t a = sum, b = sumOfSums, si = words.offset, groups = count >> 3, rest = count & 7u;
    asm volatile("movw %w5, %%fs\n\t"
                 "testw %%cx, %%cx\n\tjz 2f\n"
                 "1:\n\t"
                 "addl %%fs:(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addl %%fs:4(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addl %%fs:8(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addl %%fs:12(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addl %%fs:16(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addl %%fs:20(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addl %%fs:24(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addl %%fs:28(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addw $32, %%si\n\tdecw %%cx\n\tjnz 1b\n"
                 "2:\n\t"
                 "testw %%bx, %%bx\n\tjz 4f\n"
                 "3:\n\t"
                 "addl %%fs:(%%si), %%eax\n\taddl %%eax, %%edx\n\t"
                 "addw $4, %%si\n\tdecw %%bx\n\tjnz 3b\n"
                 "4:"
                 : "+&a"(a), "+&d"(b), "+&S"(si), "+&c"(groups), "+&b"(rest)
                 : "r"(words.segment)
                 : "cc");
    sum = a;
    sumOfSums = b;
}

uint16_t NearDataSegment() {
    uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    return ds;
}

FarPtr FarAddressOf(const void* nearObject) {
    return MakeFar(NearDataSegment(), uint16_t(reinterpret_cast<uintptr_t>(nearObject)));
}
