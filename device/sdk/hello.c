/* The smallest GP2X program on Ostra, in C: the same turning flat-coloured triangle over a
 * two-colour background as hello.cpp, until START, which hands the handheld back to its menu.
 * C programs pass records by pointer where C++ programs pass them by reference. */
#include <string.h>

#include "ostra2d.h"
#include "ostra3d.h"
#include "ostrajoy.h"

int main(void) {
    Model3D model;
    PolyPoint3D points[3];
    DeltaList3D triangle[1];
    int frame;

    Video_Setup();
    Z3D_Setup();
    JOY_Setup();
    Video_SyncRate(60);

    memset(&model, 0, sizeof model);
    memset(triangle, 0, sizeof triangle);
    Z3D_SetVertex(0, 60, 0, &points[0]);
    Z3D_SetVertex(52, -30, 0, &points[1]);
    Z3D_SetVertex(-52, -30, 0, &points[2]);
    Z3D_SetDeltaList(0, 1, 2, &triangle[0]);
    Z3D_SetColor(0xFFE0, &triangle[0]);
    model.PointCount = 3;
    model.PolyCount = 1;
    model.CenterX = 160;
    model.CenterY = 120;
    model.RotZStage = 1;

    for (frame = 0; !(JOY_Read(), JOY_Button(JoyStart)); frame++) {
        Video_Cls2(0x0010, 0x0018);
        model.AngleZ = frame % 360;
        Z3D_TransformModel(&model, points);
        Z3D_TexturePoly(&model, points, &triangle[0]);
        Video_Sync();
    }
    JOY_Clean();
    Z3D_CleanUp();
    System_Close(); /* returns only when the menu cannot be started */
    return 1;
}
