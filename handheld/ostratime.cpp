// Millisecond delays on the system clock.
#include "ostratime.h"
#include "gp2x.h"

uint32_t TPS = 0;
uint32_t TickMS = 0;
uint32_t CurrentTime = 0;
uint32_t PassedTime = 0;

void TIME_Setup() {
    CurrentTime = gp2x_clock();
    TPS = 1000000;
    TickMS = 1000;
}

void TIME_Delay(int ms) {
    // A negative count would be an unsigned wait of hours.
    if (ms <= 0) return;
    uint32_t start = gp2x_clock();
    const uint32_t wait = TickMS * static_cast<uint32_t>(ms);
    for (;;) {
        const uint32_t now = gp2x_clock();
        if (now - start >= wait) return;
        if (now <= start) start = now;
        gp2x_idle();
    }
}
