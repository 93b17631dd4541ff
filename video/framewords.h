// The handheld's whole-buffer loops: a 320x240 RGB565 frame as 38,400 32-bit words, each
// holding two pixels (the left one in the low half), filled or copied from the first word to the
// last. Both buffers must start on a 32-bit boundary, as bb and the mapped framebuffer do.
//
// On ARM each step moves eight words with one stm (and one ldm for a copy), forty steps a round
// for a fill and four for a copy: a fill is about 5,060 instructions and a copy about 12,000, where
// a loop of single words takes 77,000 and 192,000. Elsewhere the fill is a loop of 16-byte stores,
// the copy a plain loop of words, which the compiler widens and unrolls.
#ifndef OSTRA_FRAMEWORDS_H
#define OSTRA_FRAMEWORDS_H

#include <cstdint>

// Two pixels seen as one word over buffers declared as 16-bit pixels; the type says so to the
// compiler, so that it keeps the two views in order.
typedef uint32_t __attribute__((__may_alias__)) PixelPair;

constexpr int FrameWords = 320 * 240 / 2;

// Stores pair in all 38,400 words of target.
inline void fillFrameWords(void* target, uint32_t pair) {
    PixelPair* to = static_cast<PixelPair*>(target);
    PixelPair* const end = to + FrameWords;
#if defined(__arm__) && !defined(__thumb__)
    // 38,400 words are 120 rounds of forty stores of eight words, two rows a round: about
    // 5,060 instructions, where rounds of four stores took 7,218 (bench/arm_count.sh).
    __asm__ volatile("mov r3, %[pair]\n\tmov r4, %[pair]\n\tmov r5, %[pair]\n\tmov r6, %[pair]\n\t"
                     "mov r7, %[pair]\n\tmov r8, %[pair]\n\tmov ip, %[pair]\n\tmov lr, %[pair]\n"
                     "1:\n\t"
                     ".rept 40\n\t"
                     "stmia %[to]!, {r3-r8, ip, lr}\n\t"
                     ".endr\n\t"
                     "cmp %[to], %[end]\n\t"
                     "bne 1b"
                     : [to] "+r"(to)
                     : [end] "r"(end), [pair] "r"(pair)
                     : "r3", "r4", "r5", "r6", "r7", "r8", "ip", "lr", "memory", "cc");
#else
    // 16-byte stores, 40 to a round with no loop inside it (240 rounds): 10,335
    // instructions on x86-64, where the compiler's own unrolled loop of the words took 13,214.
    typedef uint32_t FourWords __attribute__((vector_size(16), aligned(4), may_alias));
    const FourWords four = {pair, pair, pair, pair};
    for (FourWords* round = reinterpret_cast<FourWords*>(to);
         round < reinterpret_cast<FourWords*>(end); round += 40) {
#pragma GCC unroll 40
        for (int i = 0; i < 40; i++) round[i] = four;
    }
#endif
}

// Copies the 38,400 words of source into target (the two do not overlap).
inline void copyFrameWords(void* target, const void* source) {
    PixelPair* to = static_cast<PixelPair*>(target);
    const PixelPair* from = static_cast<const PixelPair*>(source);
    const PixelPair* const end = from + FrameWords;
#if defined(__arm__) && !defined(__thumb__)
    __asm__ volatile("1:\n\t"
                     "ldmia %[from]!, {r3-r8, ip, lr}\n\t"
                     "stmia %[to]!, {r3-r8, ip, lr}\n\t"
                     "ldmia %[from]!, {r3-r8, ip, lr}\n\t"
                     "stmia %[to]!, {r3-r8, ip, lr}\n\t"
                     "ldmia %[from]!, {r3-r8, ip, lr}\n\t"
                     "stmia %[to]!, {r3-r8, ip, lr}\n\t"
                     "ldmia %[from]!, {r3-r8, ip, lr}\n\t"
                     "stmia %[to]!, {r3-r8, ip, lr}\n\t"
                     "cmp %[from], %[end]\n\t"
                     "bne 1b"
                     : [to] "+r"(to), [from] "+r"(from)
                     : [end] "r"(end)
                     : "r3", "r4", "r5", "r6", "r7", "r8", "ip", "lr", "memory", "cc");
#else
    while (from < end) *to++ = *from++;
#endif
}

#endif
