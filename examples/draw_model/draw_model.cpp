// draw-model MODEL.vxm OUT.bmp [ANGLE_Y]: draws a model file with the desktop engine into a
// 320x240 RGB565 picture held in memory, turned ANGLE_Y degrees (0..359) about Y, and saves it
// as a BMP. No window is opened.
//
// The smallest desktop program on the engine: load the model, fill the tables, point the 2D
// layer at a surface, build the centre buffer for the depth order, turn and draw.
#include <cstdio>
#include <cstdlib>

#include <SDL/SDL.h>

#include "graphics2d.h"
#include "ostra3d.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: draw-model MODEL.vxm OUT.bmp [ANGLE_Y]\n");
        return 2;
    }
    const int angle = argc == 4 ? std::atoi(argv[3]) : 0;
    if (angle < 0 || angle > 359) {
        std::fprintf(stderr, "draw-model: the angle is 0..359 degrees\n");
        return 2;
    }

    // The caller owns every model array; the designer's capacity of 256 of each is enough.
    static Model3D model;
    static PolyPoint3D points[256], centres[256];
    static DeltaList3D triangles[256];
    static CullVector3D culling[256];
    const Z3D_FileResult loaded = Z3D_LoadModelChecked(argv[1], model, points, triangles, 256);
    if (loaded != Z3D_FileOK) {
        std::fprintf(stderr, "draw-model: cannot read %s: %s\n", argv[1],
                     Z3D_FileResultText(loaded));
        return 3;
    }

    SDL_Surface* picture =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (!picture) {
        std::fprintf(stderr, "draw-model: no surface: %s\n", SDL_GetError());
        return 1;
    }
    Video_Setup(picture); // the row table and the blend table for this surface
    Setup3D();

    // Turn about Y only, from the model's own coordinates, drawn back to front.
    model.RotXStage = 0;
    model.RotYStage = 1;
    model.RotZStage = 0;
    model.AngleY = angle;
    model.CenterX = 160;
    model.CenterY = 120;
    model.DepthSort = 1;
    model.BackCull = 0;
    Z3D_SetupCBuffer(model, points, triangles, centres);
    Z3D_DrawModel(picture, model, points, triangles, culling, centres);

    const int saved = SDL_SaveBMP(picture, argv[2]);
    SDL_FreeSurface(picture);
    Z3D_CleanUp();
    if (saved != 0) {
        std::fprintf(stderr, "draw-model: cannot write %s: %s\n", argv[2], SDL_GetError());
        return 5;
    }
    std::printf("%s: %d triangles drawn at %d degrees\n", argv[2], model.PolyCount, angle);
    return 0;
}
