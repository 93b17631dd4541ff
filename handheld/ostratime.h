// OstraTime - millisecond delays on the system clock (1,000,000 ticks per second), busy-waiting.
//
// State: TPS and TickMS (0 until TIME_Setup), CurrentTime (the clock reading of TIME_Setup) and
// PassedTime (exported for programs, never written). Calling order: TIME_Setup once, then
// TIME_Delay as often as wanted.
//
// Compiles as C99, C++98 and C++17 (ostrakit.h).
#ifndef OSTRA_OSTRATIME_H
#define OSTRA_OSTRATIME_H

#include <stdint.h>

#include "ostrakit.h"

OSTRA_KIT_BEGIN

extern uint32_t TPS;         // [0] ticks per second, 1,000,000 after TIME_Setup
extern uint32_t TickMS;      // [0] ticks per millisecond, 1000 after TIME_Setup
extern uint32_t CurrentTime; // [0] the clock reading taken by TIME_Setup
extern uint32_t PassedTime;  // [0]

// Reads the clock into CurrentTime and sets TPS and TickMS.
void TIME_Setup(void);
// Busy-waits ms milliseconds (TickMS * ms ticks), each turn calling gp2x_idle. Returns at
// once for 0 or less, before TIME_Setup, or when the clock goes back.
void TIME_Delay(int ms);

OSTRA_KIT_END

#endif
