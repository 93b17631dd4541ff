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
[[gnu::naked, gnu::noinline]] void fillPlainTexturedRows(const PlainTexturedRows*) {
    __asm__("stmfd sp!, {r4-r11, lr}\n\t"
            "ldmia r0, {r0-r3, r11, r12, lr}\n\t"
            "stmfd sp!, {r11, lr}\n"
            "1:\n\t"
            "ldmia r0!, {r4-r6}\n\t"
            "ldmia r1!, {r7-r9}\n\t"
            "ldr r10, [r2], #4\n\t"
            "subs r7, r7, r4\n\t" // the width, one less than the pixels
            "ble 9f\n\t"
            "add r10, r10, r4\n\t"
            "add r10, r11, r10, lsl #1\n\t" // the first pixel
            "add r4, lr, r7, lsl #2\n\t"    // Gap3D + width
            "subs r8, r8, r5\n\t"
            "rsbcc r8, r8, #0\n\t"
            "mov r8, r8, lsr #16\n\t"
            "rsb r8, r8, r8, lsl #4\n\t"
            "ldr r8, [r4, r8, lsl #7]\n\t"
            "rsbcc r8, r8, #0\n\t" // du
            "subs r9, r9, r6\n\t"
            "rsbcc r9, r9, #0\n\t"
            "mov r9, r9, lsr #16\n\t"
            "rsb r9, r9, r9, lsl #4\n\t"
            "ldr r9, [r4, r9, lsl #7]\n\t"
            "rsbcc r9, r9, #0\n\t"   // dv
            "mla r4, r9, r7, r6\n\t" // v at the last pixel
            "eor r4, r4, r6\n\t"
            "cmp r4, #0x10000\n\t"
            "bhs 5f\n\t"
            // One texture row.
            "mov r6, r6, lsr #16\n\t"
            "ldr r6, [r12, r6, lsl #2]\n\t"
            "mov r4, #62\n\t"
            "bic r9, r4, r7, lsl #1\n\t"  // 2 * (-pixels mod 32)
            "add r7, r10, r7, lsl #1\n\t" // the last pixel
            "add pc, pc, r9, lsl #3\n\t"
            "nop\n"
            "2:\n\t"
            ".rept 32\n\t"
            "and r9, r4, r5, lsr #15\n\t"
            "ldrh r9, [r6, r9]\n\t"
            "add r5, r5, r8\n\t"
            "strh r9, [r10], #2\n\t"
            ".endr\n\t"
            "cmp r10, r7\n\t"
            "bls 2b\n"
            "9:\n\t"
            "cmp r0, r3\n\t"
            "bne 1b\n\t"
            "add sp, sp, #8\n\t"
            "ldmfd sp!, {r4-r11, lr}\n\t"
            "bx lr\n"
            // A texture row per pixel, with r11 and lr as scratch.
            "5:\n\t"
            "mvn lr, r7\n\t"
            "and lr, lr, #7\n\t"         // -pixels mod 8
            "rsb lr, lr, lr, lsl #3\n\t" // 7 instructions a pixel
            "mov r4, #62\n\t"
            "add r7, r10, r7, lsl #1\n\t"
            "add pc, pc, lr, lsl #2\n\t"
            "nop\n"
            "6:\n\t"
            ".rept 8\n\t"
            "mov r11, r6, lsr #16\n\t"
            "ldr r11, [r12, r11, lsl #2]\n\t"
            "and lr, r4, r5, lsr #15\n\t"
            "ldrh r11, [r11, lr]\n\t"
            "add r5, r5, r8\n\t"
            "add r6, r6, r9\n\t"
            "strh r11, [r10], #2\n\t"
            ".endr\n\t"
            "cmp r10, r7\n\t"
            "bls 6b\n\t"
            "ldmia sp, {r11, lr}\n\t"
            "b 9b\n");
}
#endif
