// OstraJoy - the handheld's buttons as one 32-bit word read from "/dev/GPIO".
//
// State: JIO, the device's descriptor (-1 while it is not open), and JBUFF, the last word read.
// Calling order: JOY_Setup once -> per frame JOY_Read, then any number of JOY_Button tests ->
// JOY_Clean. Before a successful JOY_Setup (and after JOY_Clean) JOY_Read gives 99, JOY_Button
// tests the last word and nothing reads the device.
//
// The word is taken as the device gives it. Joy* below name the GP2X's button bits (a set bit
// is a pressed button), the layout the simulator follows.
//
// Compiles as C99, C++98 and C++17 (ostrakit.h).
#ifndef OSTRA_OSTRAJOY_H
#define OSTRA_OSTRAJOY_H

#include <stdint.h>

#include "ostrakit.h"

OSTRA_KIT_BEGIN

extern int JIO;        // [-1] descriptor of "/dev/GPIO"
extern uint32_t JBUFF; // [0] the last button word read

OSTRA_CONSTANT(uint32_t, JoyUp, 1u << 0)
OSTRA_CONSTANT(uint32_t, JoyUpLeft, 1u << 1)
OSTRA_CONSTANT(uint32_t, JoyLeft, 1u << 2)
OSTRA_CONSTANT(uint32_t, JoyDownLeft, 1u << 3)
OSTRA_CONSTANT(uint32_t, JoyDown, 1u << 4)
OSTRA_CONSTANT(uint32_t, JoyDownRight, 1u << 5)
OSTRA_CONSTANT(uint32_t, JoyRight, 1u << 6)
OSTRA_CONSTANT(uint32_t, JoyUpRight, 1u << 7)
OSTRA_CONSTANT(uint32_t, JoyStart, 1u << 8)
OSTRA_CONSTANT(uint32_t, JoySelect, 1u << 9)
OSTRA_CONSTANT(uint32_t, JoyL, 1u << 10)
OSTRA_CONSTANT(uint32_t, JoyR, 1u << 11)
OSTRA_CONSTANT(uint32_t, JoyA, 1u << 12)
OSTRA_CONSTANT(uint32_t, JoyB, 1u << 13)
OSTRA_CONSTANT(uint32_t, JoyX, 1u << 14)
OSTRA_CONSTANT(uint32_t, JoyY, 1u << 15)
OSTRA_CONSTANT(uint32_t, JoyVolUp, 1u << 16)
OSTRA_CONSTANT(uint32_t, JoyVolDown, 1u << 17)
OSTRA_CONSTANT(uint32_t, JoyClick, 1u << 18) // pressing the stick

OSTRA_CONSTANT(uint32_t, JoyNoWord, 99) // JOY_Read's result when no whole word arrived

// Opens "/dev/GPIO" read-write and non-blocking (a device open before is closed first).
// Returns 1, or -1 when it cannot be opened (one line on standard error).
int JOY_Setup(void);
// Reads up to 4 bytes straight into JBUFF; returns JBUFF when all 4 arrived, else 99 (JBUFF
// then keeps the old word, or as much of a new one as arrived). Never waits.
uint32_t JOY_Read(void);
// 1 when any bit of mask is set in JBUFF, else 0. Reads no device.
int JOY_Button(uint32_t mask);
// Closes the device; returns 0.
int JOY_Clean(void);

OSTRA_KIT_END

#endif
