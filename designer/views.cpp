#include "polyvane.h"

namespace polyvane {

// Filled in by the views.
void DrawPoints() {}
void DrawImgList() {}
void GetMouse(MouseXY& m) { (void)m; }

} // namespace polyvane
