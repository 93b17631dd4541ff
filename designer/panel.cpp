#include "polyvane.h"

namespace polyvane {

// Filled in by the editing commands.
void HandlePress(int x, int y) {
    (void)x;
    (void)y;
}

} // namespace polyvane
