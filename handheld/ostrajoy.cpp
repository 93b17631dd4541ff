// The button word of "/dev/GPIO".
#include "ostrajoy.h"
#include "gp2x.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Not 0: that is standard input, which a JOY_Read before JOY_Setup must not touch.
int JIO = -1;
uint32_t JBUFF = 0;

int JOY_Setup() {
    JOY_Clean();
    JIO = gp2x_open("/dev/GPIO", O_RDWR | O_NONBLOCK);
    if (JIO < 0) {
        fprintf(stderr, "OstraJoy: cannot open /dev/GPIO (%s); no button word\n", strerror(errno));
        JIO = -1;
        return -1;
    }
    return 1;
}

uint32_t JOY_Read() {
    if (JIO < 0) return JoyNoWord;
    return gp2x_read(JIO, &JBUFF, 4) == 4 ? JBUFF : JoyNoWord;
}

int JOY_Button(uint32_t mask) {
    return (JBUFF & mask) != 0;
}

int JOY_Clean() {
    if (JIO >= 0) gp2x_close(JIO);
    JIO = -1;
    return 0;
}
