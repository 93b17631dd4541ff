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

    // Draws t on the target cleared to background and checks the picture against the
    // reference's and the guards around the target; a failure names the triangle.
    void drawAndCompare(const Triangle& t, uint16_t background) {
        target.clear(background);
        rasterise(target, t);
        ref::Picture expected = referencePicture(t, background);
        ASSERT_EQ(differences(target, expected), "") << describe(t);
        ASSERT_TRUE(target.guardsIntact()) << describe(t);
    }

    TestTarget target;
};

} // namespace raster

#endif
