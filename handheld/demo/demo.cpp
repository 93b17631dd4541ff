// ostra-demo - a handheld program: the model "Model3D.vxm" with the textures of "Polyvane.txt"
// turning on the screen, filled, as points or as a wire frame, with alpha blending, the lens and
// back-face culling switched by buttons, and a frame counter and help drawn in the bitmap font
// "graphics/Font.bmp". START hands the handheld back to its menu.
//
// Buttons: A mode, B alpha blending, X lens, Y culling, L and R alpha level, stick left and
// right spin, stick up and down tilt, START leave.
//
// The files are read from the demo's own folder (the folder of its argv[0]), each one that is
// not there from the working folder.
//
// Built for the device stand-in it runs in the simulator (ostra-sim ostra-demo), in a folder
// made by make-workspace; cross-compiled it runs on the handheld in such a folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bmpheader.h"
#include "ostra2d.h"
#include "ostra3d.h"
#include "ostrajoy.h"
#include "ostratime.h"
#include "ostratxt.h"
#include "scene.h"

#if OSTRA_STANDIN
#include "standin.h"
#endif

namespace {

constexpr const char* ModelFile = "Model3D.vxm";
constexpr const char* TextureList = "Polyvane.txt";
constexpr const char* FontFile = "graphics/Font.bmp";

enum Mode { Filled, Points, Wire, ModeCount };
const char* const ModeNames[ModeCount] = {"filled", "points", "wire frame"};

struct Controls {
    Mode mode = Filled;
    bool alpha = false;
    bool lens = false;
    bool cull = true;
    int alphaLevel = 60; // percent
    int spin = 1;        // degrees per frame, -4..4
    int tilt = 20;       // degrees towards the viewer, -60..60
};

// Acts on the buttons that went down since the last frame; the stick's up and down tilt for
// as long as they are held. Returns false when START asks to leave.
bool steer(Controls& c, uint32_t held, uint32_t pressed) {
    if (pressed & JoyStart) return false;
    if (pressed & JoyA) c.mode = Mode((c.mode + 1) % ModeCount);
    if (pressed & JoyB) c.alpha = !c.alpha;
    if (pressed & JoyX) c.lens = !c.lens;
    if (pressed & JoyY) c.cull = !c.cull;
    if (pressed & JoyL) c.alphaLevel = std::max(10, c.alphaLevel - 10);
    if (pressed & JoyR) c.alphaLevel = std::min(90, c.alphaLevel + 10);
    if (pressed & JoyLeft) c.spin = std::max(-4, c.spin - 1);
    if (pressed & JoyRight) c.spin = std::min(4, c.spin + 1);
    if (held & JoyUp) c.tilt = std::min(60, c.tilt + 1);
    if (held & JoyDown) c.tilt = std::max(-60, c.tilt - 1);
    return true;
}

// Eight bands from a dark blue to a lighter one, so that blended triangles show what they
// cover.
void drawBackground() {
    for (int band = 0; band < 8; band++)
        Video_DrawBoxFilled(0, band * 30, 319, band * 30 + 29,
                            Video_GetColor(1 + band / 2, 2 + band, 6 + 2 * band));
}

// Points and wire frames draw every triangle they are given: with culling on they are given
// only the ones that face the viewer.
void drawOutline(Scene& scene, Mode mode, bool cull) {
    static DeltaList3D shown[SceneCapacity];
    Model3D header = scene.model;
    header.PolyCount = 0;
    for (int i = 0; i < scene.model.PolyCount; i++)
        if (!cull || Z3D_Culling(scene.model, scene.culling[i]))
            shown[header.PolyCount++] = scene.triangles[i];
    if (mode == Points)
        Z3D_DotPoly(header, scene.points, shown);
    else
        Z3D_LinePoly(header, scene.points, shown);
}

void drawText(const Controls& c, unsigned frame, int lineHeight) {
    char line[64];
    snprintf(line, sizeof line, "Ostra demo   frame %u", frame);
    TXT_DrawText(4, 2, line);
    snprintf(line, sizeof line, "%s  alpha %s  lens %s  cull %s", ModeNames[c.mode],
             c.alpha ? "on" : "off", c.lens ? "on" : "off", c.cull ? "on" : "off");
    TXT_DrawText(4, 2 + lineHeight, line);
    TXT_DrawText(4, 238 - 2 * lineHeight, "A mode  B alpha  X lens  Y cull  L/R level");
    TXT_DrawText(4, 238 - lineHeight, "stick: spin and tilt   START: menu");
}

} // namespace

int main(int, char** argv) {
#if OSTRA_STANDIN
    if (!getenv(StandinDevicesVariable)) {
        fprintf(stderr, "ostra-demo: this build runs in the simulator: ostra-sim ostra-demo\n");
        return 2;
    }
#endif
    Video_Setup();
    Z3D_Setup();
    TIME_Setup();
    JOY_Setup();
    Video_SyncRate(60);

    static char paths[3][1024];
    const char* modelFile = FindDemoFile(argv[0], ModelFile, paths[0], sizeof paths[0]);
    const char* textureList = FindDemoFile(argv[0], TextureList, paths[1], sizeof paths[1]);
    const char* fontFile = FindDemoFile(argv[0], FontFile, paths[2], sizeof paths[2]);
    static Scene scene;
    LoadScene(modelFile, scene);
    LoadTextureList(textureList);
    // The font's size comes from its header before the text module allocates for it; a file
    // that is no picture to load (a FIFO, a 30000x30000 header) is never handed on.
    FontCells cells{TxtFontCellWidth, TxtFontCellHeight};
    int unusable = 0;
    if (!ReadFontCells(fontFile, cells, &unusable) && !unusable)
        fprintf(stderr, "ostra-demo: %s is not a picture of %dx%d cells\n", fontFile,
                TxtFontColumns, TxtFontRows);
    if (unusable)
        fprintf(stderr, "ostra-demo: %s: %s; no text is shown\n", fontFile,
                BmpHeader_Reason(unusable));
    else
        TXT_Setup(fontFile, cells.width, cells.height, TxtFontRows, TxtFontColumns);

    FitScene(scene, 80);
    SetCullNormals(scene);
    Model3D& model = scene.model;
    model.RotXStage = 2; // the tilt after the turn
    model.RotYStage = 1;
    model.RotZStage = 0;
    model.AngleY = 0;
    model.CenterX = 160;
    model.CenterY = 124;
    model.DepthSort = 1;
    Z3D_SetupCBuffer(model, scene.points, scene.triangles, scene.centres);
    Z3D_SetLensFactor(6);

    Controls controls;
    uint32_t held = 0;
    for (unsigned frame = 0;; frame++) {
        JOY_Read(); // a short read keeps the last word
        const uint32_t pressed = JBUFF & ~held;
        held = JBUFF;
        if (!steer(controls, held, pressed)) break;

        Z3D_EnableAlphaBlending(controls.alpha ? 1 : 0);
        Z3D_SetAlpha(controls.alphaLevel);
        Z3D_SetLensStatus(controls.lens ? 1 : 0);
        model.BackCull = controls.cull ? 1 : 0;
        model.AngleY = (model.AngleY + controls.spin + 360) % 360;
        model.AngleX = (controls.tilt + 360) % 360;

        drawBackground();
        if (controls.mode == Filled) {
            Z3D_DrawModel(model, scene.points, scene.triangles, scene.culling, scene.centres);
        } else {
            Z3D_TransformModel(model, scene.points);
            drawOutline(scene, controls.mode, controls.cull);
        }
        drawText(controls, frame, cells.height + 1);
        Video_Sync();
    }

    // A last frame that says where the handheld goes, shown for a moment.
    drawBackground();
    TXT_DrawText(4, 2, "Back to the menu...");
    Video_Sync();
    TIME_Delay(300);

    TXT_Clean();
    JOY_Clean();
    Z3D_CleanUp();
    System_Close();
    return 1; // only when the menu could not be started
}
