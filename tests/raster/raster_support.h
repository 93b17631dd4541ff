// The rasteriser tests' fixture: tables and test textures set up once, settings reset around
// every test, one in-memory target.
#ifndef OSTRA_TEST_RASTER_SUPPORT_H
#define OSTRA_TEST_RASTER_SUPPORT_H

#include <gtest/gtest.h>

#include "triangles.h"

namespace raster {

class Raster : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        engineSetup();
        fillTestTextures();
    }
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }

    TestTarget target;
};

} // namespace raster

#endif
