// What a test needs to run the same source against either build.
#ifndef OSTRA_TEST_BUILD_H
#define OSTRA_TEST_BUILD_H

#include "ostra3d.h"

// Fills the engine's tables under the build's own name.
inline void engineSetup() {
#if OSTRA_DESKTOP
    Setup3D();
#else
    Z3D_Setup();
#endif
}

#endif
