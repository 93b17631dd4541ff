// hello.cpp of the SDK as a C++98 program would write it (no brace initialisers), built with
// -std=gnu++98 against the SDK's headers: the records by reference, as in C++17, and the pointer
// forms beside them, both drawing the frames hello.cpp draws.
#include <cstring>

#include "ostra2d.h"
#include "ostra3d.h"
#include "ostrajoy.h"

int main() {
    Video_Setup();
    Z3D_Setup();
    JOY_Setup();
    Video_SyncRate(60);

    Model3D model;
    std::memset(&model, 0, sizeof model);
    PolyPoint3D points[3];
    DeltaList3D triangle[1];
    std::memset(triangle, 0, sizeof triangle);
    Z3D_SetVertex(0, 60, 0, points[0]);
    Z3D_SetVertex(52, -30, 0, &points[1]); // the C form is there for C++ programs too
    Z3D_SetVertex(-52, -30, 0, points[2]);
    Z3D_SetDeltaList(0, 1, 2, triangle[0]);
    Z3D_SetColor(0xFFE0, triangle[0]);
    model.PointCount = 3;
    model.PolyCount = 1;
    model.CenterX = 160;
    model.CenterY = 120;
    model.RotZStage = 1;

    for (int frame = 0; !(JOY_Read(), JOY_Button(JoyStart)); frame++) {
        Video_Cls2(0x0010, 0x0018);
        model.AngleZ = frame % 360;
        Z3D_TransformModel(model, points);
        Z3D_TexturePoly(&model, points, &triangle[0]);
        Video_Sync();
    }
    JOY_Clean();
    Z3D_CleanUp();
    System_Close();
    return 1;
}
