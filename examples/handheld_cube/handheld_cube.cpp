// handheld-cube [FRAMES]: the smallest handheld program: a cube of six coloured faces turning
// on the screen until START is pressed (or FRAMES frames have been shown), then the handheld
// goes back to its menu.
//
// Built against the device stand-in it runs in the simulator: ostra-sim handheld-cube.
// Linked with the delivered object modules (Ostra3D.o, Ostra2D.o, OstraJoy.o, swap.o) it runs
// on the handheld itself.
#include <cstdlib>

#include "ostra2d.h"
#include "ostra3d.h"
#include "ostrajoy.h"

namespace {

// Corners of a cube of side 80, and its faces as pairs of triangles wound clockwise on the
// screen seen from outside.
const int Corners[8][3] = {{-40, -40, -40}, {40, -40, -40}, {40, 40, -40}, {-40, 40, -40},
                           {-40, -40, 40},  {40, -40, 40},  {40, 40, 40},  {-40, 40, 40}};
const int Faces[6][4] = {{0, 3, 2, 1}, {5, 6, 7, 4}, {4, 7, 3, 0},
                         {1, 2, 6, 5}, {3, 7, 6, 2}, {4, 0, 1, 5}};

} // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 0; // 0: until START

    static Model3D model;
    static PolyPoint3D points[8], centres[12];
    static DeltaList3D triangles[12];
    static CullVector3D culling[12];
    for (int i = 0; i < 8; i++)
        Z3D_SetVertex(Corners[i][0], Corners[i][1], Corners[i][2], points[i]);

    Video_Setup(); // maps the registers and the framebuffer, fills the row and blend tables
    Z3D_Setup();
    JOY_Setup();
    Video_SyncRate(60);

    const uint16_t colours[6] = {Video_GetColor(31, 0, 0),  Video_GetColor(0, 31, 0),
                                 Video_GetColor(0, 0, 31),  Video_GetColor(31, 31, 0),
                                 Video_GetColor(31, 0, 31), Video_GetColor(0, 31, 31)};
    for (int f = 0; f < 6; f++) {
        const int* q = Faces[f];
        Z3D_SetDeltaList(q[0], q[1], q[2], triangles[2 * f]);
        Z3D_SetDeltaList(q[0], q[2], q[3], triangles[2 * f + 1]);
        Z3D_SetColor(colours[f], triangles[2 * f]);
        Z3D_SetColor(colours[f], triangles[2 * f + 1]);
    }
    model.PointCount = 8;
    model.PolyCount = 12;
    model.RotYStage = 1; // turn about Y, then tilt about X
    model.RotXStage = 2;
    model.AngleX = 25;
    model.CenterX = 160;
    model.CenterY = 120;
    model.DepthSort = 1;
    Z3D_SetupCBuffer(model, points, triangles, centres);

    for (long frame = 0; frames == 0 || frame < frames; frame++) {
        JOY_Read();
        if (JBUFF & JoyStart) break;
        Video_DrawBoxFilled(0, 0, 319, 239, Video_GetColor(2, 4, 8));
        model.AngleY = int32_t((frame * 2) % 360);
        Z3D_DrawModel(model, points, triangles, culling, centres);
        Video_Sync(); // waits for the vertical sync and shows the frame
    }

    JOY_Clean();
    Z3D_CleanUp();
    System_Close(); // replaces the process with the menu program
    return 1;       // only when the menu could not be started
}
