// The device's hand-written row loops (rows_arm.h); empty on every other core.
#include "rows_arm.h"

#if OSTRA_ARM_ROWS
// Registers across rows: r0 and r1 the Left and Right entries, r2 the VScreen entry, r3 the
// Left entry to stop at, r11 the buffer, r12 the texel rows, lr Gap3D (r11 and lr also kept on
// the stack, for the rows that need them as scratch). A row:
// - r4..r6 = X, U, V on the left, r7..r9 on the right; a row with X_left >= X_right is skipped.
// - The steps: d = |U_right - U_left| >> 16 (unsigned), Gap3D[d * 480 + width], negated where
//   U_left > U_right; the carry of the subtraction says so for both negations (mov, rsb and ldr
//   leave the flags). 480 entries of 4 bytes are 15 << 7 bytes.
// - Where v keeps its whole part from the first pixel to the last, every texel comes from one
//   texture row: 4 instructions a pixel, the texel's byte offset being (u >> 15) & 62 (u < 32.0).
//   Otherwise each pixel looks up its row too: 7 instructions.
// - Both runs jump into an unrolled loop (Duff's device), so that a row costs one loop exit per
//   32 (or 8) pixels: with n pixels, the first round paints n mod 32 of them. add pc, pc, X
//   lands X bytes past the instruction after it (the pc reads 8 bytes ahead).

// Saves the registers and loads the arguments.
#define ROWS_ENTER                                                                                 \
    "stmfd sp!, {r4-r11, lr}\n\t"                                                                  \
    "ldmia r0, {r0-r3, r11, r12, lr}\n\t"                                                          \
    "stmfd sp!, {r11, lr}\n"

// A row's ends, its first pixel (r10), its steps (du r8, dv r9), its width (r7) and v at its
// last pixel (r4); skipped rows go to 9.
#define ROW_STEPS                                                                                  \
    "1:\n\t"                                                                                       \
    "ldmia r0!, {r4-r6}\n\t"                                                                       \
    "ldmia r1!, {r7-r9}\n\t"                                                                       \
    "ldr r10, [r2], #4\n\t"                                                                        \
    "subs r7, r7, r4\n\t"                                                                          \
    "ble 9f\n\t"                                                                                   \
    "add r10, r10, r4\n\t"                                                                         \
    "add r10, r11, r10, lsl #1\n\t"                                                                \
    "add r4, lr, r7, lsl #2\n\t"                                                                   \
    "subs r8, r8, r5\n\t"                                                                          \
    "rsbcc r8, r8, #0\n\t"                                                                         \
    "mov r8, r8, lsr #16\n\t"                                                                      \
    "rsb r8, r8, r8, lsl #4\n\t"                                                                   \
    "ldr r8, [r4, r8, lsl #7]\n\t"                                                                 \
    "rsbcc r8, r8, #0\n\t"                                                                         \
    "subs r9, r9, r6\n\t"                                                                          \
    "rsbcc r9, r9, #0\n\t"                                                                         \
    "mov r9, r9, lsr #16\n\t"                                                                      \
    "rsb r9, r9, r9, lsl #4\n\t"                                                                   \
    "ldr r9, [r4, r9, lsl #7]\n\t"                                                                 \
    "rsbcc r9, r9, #0\n\t"                                                                         \
    "mla r4, r9, r7, r6\n\t"

// The row inside the texture: one texture row (2) or a texture row per pixel (6, with r11 and
// lr as scratch); then the next row (9) and the return.
#define ROW_INSIDE                                                                                 \
    "eor r4, r4, r6\n\t"                                                                           \
    "cmp r4, #0x10000\n\t"                                                                         \
    "bhs 5f\n\t"                                                                                   \
    "mov r6, r6, lsr #16\n\t"                                                                      \
    "ldr r6, [r12, r6, lsl #2]\n\t"                                                                \
    "mov r4, #62\n\t"                                                                              \
    "bic r9, r4, r7, lsl #1\n\t"  /* 2 * (-pixels mod 32) */                                       \
    "add r7, r10, r7, lsl #1\n\t" /* the last pixel */                                             \
    "add pc, pc, r9, lsl #3\n\t"                                                                   \
    "nop\n"                                                                                        \
    "2:\n\t"                                                                                       \
    ".rept 32\n\t"                                                                                 \
    "and r9, r4, r5, lsr #15\n\t"                                                                  \
    "ldrh r9, [r6, r9]\n\t"                                                                        \
    "add r5, r5, r8\n\t"                                                                           \
    "strh r9, [r10], #2\n\t"                                                                       \
    ".endr\n\t"                                                                                    \
    "cmp r10, r7\n\t"                                                                              \
    "bls 2b\n"                                                                                     \
    "9:\n\t"                                                                                       \
    "cmp r0, r3\n\t"                                                                               \
    "bne 1b\n\t"                                                                                   \
    "add sp, sp, #8\n\t"                                                                           \
    "ldmfd sp!, {r4-r11, lr}\n\t"                                                                  \
    "bx lr\n"                                                                                      \
    "5:\n\t"                                                                                       \
    "mvn lr, r7\n\t"                                                                               \
    "and lr, lr, #7\n\t"         /* -pixels mod 8 */                                               \
    "rsb lr, lr, lr, lsl #3\n\t" /* 7 instructions a pixel */                                      \
    "mov r4, #62\n\t"                                                                              \
    "add r7, r10, r7, lsl #1\n\t"                                                                  \
    "add pc, pc, lr, lsl #2\n\t"                                                                   \
    "nop\n"                                                                                        \
    "6:\n\t"                                                                                       \
    ".rept 8\n\t"                                                                                  \
    "mov r11, r6, lsr #16\n\t"                                                                     \
    "ldr r11, [r12, r11, lsl #2]\n\t"                                                              \
    "and lr, r4, r5, lsr #15\n\t"                                                                  \
    "ldrh r11, [r11, lr]\n\t"                                                                      \
    "add r5, r5, r8\n\t"                                                                           \
    "add r6, r6, r9\n\t"                                                                           \
    "strh r11, [r10], #2\n\t"                                                                      \
    ".endr\n\t"                                                                                    \
    "cmp r10, r7\n\t"                                                                              \
    "bls 6b\n\t"                                                                                   \
    "ldmia sp, {r11, lr}\n\t"                                                                      \
    "b 9b\n"

[[gnu::naked, gnu::noinline]] void fillPlainTexturedRows(const TexturedRows*) {
    __asm__(ROWS_ENTER ROW_STEPS ROW_INSIDE);
}

// An uncut row stays inside the texture where u lies below 32.0 and v below 33.0 at both ends
// (the 33rd row of a slot is its row 31 again); otherwise (7) each coordinate is limited to
// texel 31 (read unsigned) pixel by pixel, v taking row 31's pointer from the table's 32nd entry.
[[gnu::naked, gnu::noinline]] void fillUncutTexturedRows(const TexturedRows*) {
    __asm__(ROWS_ENTER ROW_STEPS                //
            "orr lr, r4, r6\n\t"                //
            "cmp lr, #0x210000\n\t"             // v: 33.0
            "bhs 7f\n\t"                        //
            "mla lr, r8, r7, r5\n\t"            // u at the end
            "orr lr, lr, r5\n\t"                //
            "cmp lr, #0x200000\n\t"             // u: 32.0
            "ldr lr, [sp, #4]\n\t"              // Gap3D again
            "bhs 7f\n\t"                        //
            ROW_INSIDE                          //
            "7:\n\t"                            //
            "mov r4, #62\n\t"                   //
            "add r7, r10, r7, lsl #1\n"         //
            "8:\n\t"                            //
            "cmp r6, #0x200000\n\t"             //
            "ldrhs r11, [r12, #124]\n\t"        //
            "movlo r11, r6, lsr #16\n\t"        //
            "ldrlo r11, [r12, r11, lsl #2]\n\t" //
            "cmp r5, #0x200000\n\t"             //
            "movhs lr, #62\n\t"                 //
            "andlo lr, r4, r5, lsr #15\n\t"     //
            "ldrh r11, [r11, lr]\n\t"           //
            "add r5, r5, r8\n\t"                //
            "add r6, r6, r9\n\t"                //
            "strh r11, [r10], #2\n\t"           //
            "cmp r10, r7\n\t"                   //
            "bls 8b\n\t"                        //
            "ldmia sp, {r11, lr}\n\t"           //
            "b 9b\n");
}
#endif

#if OSTRA_ARM_ROWS
// Eight words a round, one ldm, and three instructions a word: the sum (w - 0x00010001) & ~w has
// bit 15 or 31 set exactly where a half of w is 0, and the sums of all words are or-ed together.
[[gnu::naked, gnu::noinline]] bool textureHoldsNoTexelZero(const uint32_t*) {
    __asm__("stmfd sp!, {r4-r10, lr}\n\t"
            "mvn r12, #0x10000\n\t" // -0x00010001
            "mov r1, #0\n\t"
            "add r2, r0, #2048\n"
            "1:\n\t"
            "ldmia r0!, {r3-r10}\n\t"
            ".irp word, r3, r4, r5, r6, r7, r8, r9, r10\n\t"
            "add lr, \\word, r12\n\t"
            "bic lr, lr, \\word\n\t"
            "orr r1, r1, lr\n\t"
            ".endr\n\t"
            "cmp r0, r2\n\t"
            "bne 1b\n\t"
            "mov r3, #0x80000000\n\t"
            "orr r3, r3, #0x8000\n\t"
            "tst r1, r3\n\t"
            "moveq r0, #1\n\t"
            "movne r0, #0\n\t"
            "ldmfd sp!, {r4-r10, lr}\n\t"
            "bx lr\n");
}
#endif
