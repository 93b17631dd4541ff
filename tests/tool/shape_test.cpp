// The ways of reducing a mesh (shape/strategies.h), called directly on meshes built here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures.h"
#include "shape/strategies.h"

namespace {

// Four ellipsoids of semi-axes 4, 1 and 1.5 (x, y, z), each turned 45 degrees about z and set
// 12 units apart along x: rods lying diagonally, as the domes of a panel of samples may.
std::vector<ostra::SourceTriangle> diagonalRods() {
    const IndexedMesh ball = lobedSphere(4, 0); // the unit sphere, 320 triangles
    const double c = std::sqrt(0.5);
    std::vector<ostra::SourceTriangle> out;
    for (int rod = 0; rod < 4; rod++)
        for (const auto& f : ball.faces) {
            ostra::SourceTriangle t{};
            for (int k = 0; k < 3; k++) {
                const auto& p = ball.points[size_t(f[size_t(k)])];
                const double x = 4 * p[0], y = 1 * p[1], z = 1.5 * p[2];
                t.corners[k].position[0] = 12.0 * rod + c * (x - y);
                t.corners[k].position[1] = c * (x + y);
                t.corners[k].position[2] = z;
            }
            out.push_back(t);
        }
    return out;
}

TEST(Shape, BoxesHeldToTheirPartsBoundsAreNoWiderThanThePartsAlongTheAxes) {
    // Turned by 45 degrees, an ellipse of semi-axes a and b reaches sqrt((a^2 + b^2) / 2)
    // from its middle along x and along y: sqrt(8.5) for 4 and 1. The box around it along its
    // own axes reaches (a + b) / sqrt 2 = 3.54 at its corners.
    const double reach = std::sqrt(8.5);
    const std::vector<ostra::SourceTriangle> rods = diagonalRods();
    const ostra::ShapeSource source = ostra::prepareShape(rods, 0.25);
    ASSERT_EQ(source.parts.size(), 4u);
    // 12 triangles a rod: too few for its surface, so some are drawn as the solid around them.
    const auto widest = [&](ostra::Strategy strategy, std::vector<int>& shown) -> double {
        double most = 0;
        shown.assign(4, 0);
        for (const ostra::SourceTriangle& t : ostra::reduceShape(source, strategy, 48))
            for (const ostra::Corner& corner : t.corners) {
                const int rod = int(std::lround(corner.position[0] / 12));
                if (rod < 0 || rod > 3) {
                    ADD_FAILURE() << "a corner at x " << corner.position[0] << " near no rod";
                    return HUGE_VAL;
                }
                shown[size_t(rod)]++;
                most = std::max({most, std::fabs(corner.position[0] - 12.0 * rod),
                                 std::fabs(corner.position[1])});
            }
        return most;
    };
    std::vector<int> shown;
    EXPECT_LE(widest(ostra::Strategy::PartsHeld, shown), reach + 1e-9);
    for (int rod = 0; rod < 4; rod++) EXPECT_GT(shown[size_t(rod)], 0) << "rod " << rod;
    // As they are, the boxes reach past the rods: the fault that holding them mends.
    EXPECT_GT(widest(ostra::Strategy::Parts, shown), reach + 0.25);
}

} // namespace
