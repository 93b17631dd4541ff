// The press handler and the editing commands of the designer.
//
// One left-button press is tested against 29 regions in a fixed order, all with the same press
// position; every region that contains it and whose condition holds runs its command, so where
// regions overlap several commands run one after the other. Commands that need more input
// either wait for a left release (GetMouse) or run a modal loop of their own over the event
// queue; the next region's command starts only when the earlier one has finished.
//
// Safety rules kept throughout: nothing is written beyond the 256-entry arrays (a 257th point or
// triangle is refused); while there is no current triangle the commands that would change it do
// nothing, not even wait; corner picking does not start when no shown row of the point list
// holds a point, since it could then never end; and a save or load that fails leaves the model
// in memory as it was, says why on standard error and marks its button until the next press.
#include "polyvane.h"

#include <algorithm>
#include <cstdio>

#include "graphics2d.h"
#include "primitives.h"

namespace polyvane {

bool SaveFailed = false;
bool LoadFailed = false;

namespace {

constexpr uint16_t NewTriangleColour = 0x001F; // blue

bool inside(int x, int y, int x1, int x2, int y1, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

bool inPreviewBox(int x, int y) {
    return inside(x, y, 110, 207, 108, 205);
}

// ---- scrolling ----

void pointListUp() {
    snindex = std::max(snindex - 1, 0);
}

void pointListDown() {
    snindex = snindex + 1;
    snindex = std::min(snindex, pcount - 1);
    snindex = std::min(snindex, 238);
    snindex = std::max(snindex, 0);
}

void triangleListBack() {
    spindex = std::max(spindex - 1, 0);
}

void triangleListForward() {
    spindex = spindex + 1;
    spindex = std::min(spindex, 251);
    spindex = std::min(spindex, count - 4);
    spindex = std::max(spindex, 0);
}

void textureStripBack() {
    stindex = std::max(stindex - 1, 0);
}
void textureStripForward() {
    stindex = std::min(stindex + 1, 59);
}

// ---- modal commands ----

// Region 11. The sample is read from what the previous frame left on the screen, so it comes
// from the palette once the picker has drawn it; any button press gives it to the triangle.
void colourPicker() {
    DeltaList3D* current = CurrentTriangle();
    if (!current) return;
    uint16_t sample = 0;
    bool done = false;
    for (;;) {
        if (!SDL_PollEvent(&event)) {
            if (done) return;
            continue;
        }
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            Z3D_SetColor(sample, *current);
            done = true;
            continue;
        }
        MouseXY at;
        if (EventPosition(event, at) && inside(at.X, at.Y, 10, 184, 10, 184)) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen->pixels) +
                                                    at.Y * screen->pitch);
            sample = row[at.X];
        }
        Video_DrawImage(background, screen, 0, 0);
        DrawPoints();
        Video_DrawImage(palette, screen, 10, 10);
        Video_DrawBoxFilled(screen, 190, 10, 220, 100, sample);
        Video_Sync(screen);
    }
}

// The preview's own copy of the triangle list. The engine trusts every corner index and texture
// number it is given, and a loaded file may hold any: triangles with a corner outside the vertex
// array are left out, a texture number outside the 64 slots is drawn flat and texture
// coordinates are kept to 0..31. A list made in the designer is copied unchanged.
DeltaList3D previewList[MaxTriangles];

int buildPreviewList() {
    int n = 0;
    int total = std::clamp(count, 0, MaxTriangles);
    for (int i = 0; i < total; i++) {
        DeltaList3D t = plist[i];
        bool cornersInArray = true;
        for (int32_t p : {t.P1, t.P2, t.P3}) cornersInArray &= p >= 0 && p < MaxPoints;
        if (!cornersInArray) continue;
        if (t.TextureNo < 0 || t.TextureNo >= Z3D_TextureSlots) t.UseTexture = 0;
        for (int32_t* c : {&t.U1, &t.V1, &t.U2, &t.V2, &t.U3, &t.V3}) *c = std::clamp(*c, 0, 31);
        previewList[n++] = t;
    }
    return n;
}

// Region 12. The model turns about Y one degree a frame in the box until a press in the box;
// Model keeps the stages, centre and angle reached, so a later save writes them.
void turningPreview() {
    Model.PointCount = pcount;
    Model.PolyCount = count;
    Model.CenterX = 158;
    Model.CenterY = 156;
    Model.RotXStage = 0;
    Model.RotYStage = 1;
    Model.RotZStage = 0;
    Model.AngleX = 1;
    Model.AngleY = 1;
    Model.AngleZ = 1;

    // The engine draws PolyCount entries of the list it is given: the safe copy's length
    // stands in while drawing, and the header gets the real count back afterwards.
    int drawn = buildPreviewList();
    Model.PolyCount = drawn;
    Z3D_SetupCBuffer(Model, panel, previewList, cbuff);
    Model.DepthSort = 1;

    bool stop = false;
    while (!stop) {
        bool taken = SDL_PollEvent(&event);
        Video_DrawImage(background, screen, 0, 0);
        DrawImgList();
        DrawPoints();
        Video_DrawBoxFilled(screen, 110, 108, 207, 205, 0);
        Model.AngleY = Model.AngleY >= 359 ? 0 : Model.AngleY + 1;
        Z3D_TransformModel(Model, panel);
        Z3D_DrawModel(screen, Model, panel, previewList, vec, cbuff);
        Video_Sync(screen);
        stop = taken && event.type == SDL_MOUSEBUTTONDOWN &&
               inPreviewBox(event.button.x, event.button.y);
    }
    Model.PolyCount = count;
}

// Region 13. Only the release's row counts: row d of the strip shows slot stindex + d.
void textureChoice() {
    DeltaList3D* current = CurrentTriangle();
    if (!current) return;
    MouseXY m;
    GetMouse(m);
    int d = (m.Y - 5) / 34;
    if (d < 0 || d > 4) return;
    int32_t t = stindex + d;
    if (current->UseTexture == 1 && current->TextureNo == t) {
        Z3D_SetUseTexture(0, *current);
    } else if (current->UseTexture == 1) {
        Z3D_SetTexture(t, *current);
    } else {
        Z3D_SetUseTexture(1, *current);
        Z3D_SetTexture(t, *current);
    }
}

// Region 14. The release's list column makes that slot's triangle current, also beyond count.
void triangleChoice() {
    MouseXY m;
    GetMouse(m);
    int d = (m.X - 3) / 36;
    if (d >= 0 && d <= 3 && spindex + d < MaxTriangles) index = spindex + d;
    Edit = 0;
}

// The point shown on the point-list row under a release, or -1.
int32_t pointUnder(const MouseXY& m) {
    int r = (m.Y - 5) / 10;
    if (r < 0 || r > 17) return -1;
    int32_t p = snindex + r;
    return p >= 0 && p <= pcount - 1 ? p : -1;
}

// Region 15.
void pointChoice() {
    MouseXY m;
    GetMouse(m);
    int32_t p = pointUnder(m);
    if (p >= 0) pindex = p;
}

// Region 16. Each corner waits for a release on a row of the point list that shows a point;
// other releases are passed over. The three corners may name the same point.
void cornerPicking() {
    DeltaList3D* current = CurrentTriangle();
    // Without a current triangle, or with no point on any shown row, no release could complete
    // the picking and the designer would wait for ever: the picking stays armed instead.
    if (!current || snindex < 0 || snindex > pcount - 1) return;
    int32_t* corners[3] = {&current->P1, &current->P2, &current->P3};
    for (int32_t* corner : corners) {
        int32_t p = -1;
        while (p < 0) {
            MouseXY m;
            GetMouse(m);
            if (inside(m.X, m.Y, 298, 314, 3, 214)) p = pointUnder(m);
        }
        *corner = p;
    }
    Finish2 = 1;
}

// Regions 17 to 19: texture coordinates of corner k follow the pointer over the preview box
// until a button press inside it. Events without a position change nothing but still redraw.
void textureCoordinates(int k) {
    DeltaList3D* current = CurrentTriangle();
    if (!current) return;
    int32_t* u = k == 1 ? &current->U1 : k == 2 ? &current->U2 : &current->U3;
    int32_t* v = k == 1 ? &current->V1 : k == 2 ? &current->V2 : &current->V3;
    bool done = false;
    for (;;) {
        if (!SDL_PollEvent(&event)) {
            if (done) return;
            continue;
        }
        MouseXY at;
        bool pointer = EventPosition(event, at);
        // Truncating division: the pixels just left of and above the box still give texel 0.
        int tu = (at.X - 110) / 3, tv = (at.Y - 108) / 3;
        bool onTexel = pointer && tu >= 0 && tu <= 31 && tv >= 0 && tv <= 31;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // A press at u or v 32 (the box's last two columns and rows) is passed over.
            if (onTexel && inPreviewBox(at.X, at.Y)) {
                *u = tu;
                *v = tv;
                done = true;
            }
            continue;
        }
        if (onTexel) {
            *u = tu;
            *v = tv;
        }
        Video_DrawImage(background, screen, 0, 0);
        DrawPoints();
        Video_Sync(screen);
    }
}

// ---- buttons ----

void newTriangle() {
    if (count >= MaxTriangles) return;
    count = count + 1;
    Model.PolyCount = count;
    index = count - 1;
    Z3D_SetColor(NewTriangleColour, plist[index]);
}

// Saves through a temporary file that replaces "Model3D.vxm" only once complete, so a failure
// leaves the old file; the header in memory takes the counts only when the save succeeded.
void saveModel() {
    Model3D header = Model;
    header.PointCount = pcount;
    header.PolyCount = count;
    Z3D_FileResult saved = Z3D_SaveModelChecked(ModelFile, header, panel, plist);
    if (saved != Z3D_FileOK) {
        std::fprintf(stderr, "Polyvane: could not save \"%s\": %s; the model is kept\n", ModelFile,
                     Z3D_FileResultText(saved));
        SaveFailed = true;
        Update();
        return;
    }
    Model = header;
    Z3D_FileResult loaded = Z3D_LoadModelChecked(ModelFile, Model, panel, plist, MaxPoints);
    if (loaded == Z3D_FileOK) {
        pcount = Model.PointCount;
        count = Model.PolyCount;
    } else {
        std::fprintf(stderr, "Polyvane: saved \"%s\" but could not read it back: %s\n", ModelFile,
                     Z3D_FileResultText(loaded));
        SaveFailed = true;
    }
    Update();
}

// A missing, short or oversized file leaves the model and the counts as they were. The editor
// state is kept either way, and entries beyond the new counts keep their old contents.
void loadModel() {
    Z3D_FileResult loaded = Z3D_LoadModelChecked(ModelFile, Model, panel, plist, MaxPoints);
    if (loaded == Z3D_FileOK) {
        pcount = Model.PointCount;
        count = Model.PolyCount;
    } else {
        std::fprintf(stderr, "Polyvane: could not load \"%s\": %s; the model is kept\n", ModelFile,
                     Z3D_FileResultText(loaded));
        LoadFailed = true;
    }
    Update();
}

// ---- the views ----

enum class View { Front, Side, Top };

// Regions 27 to 29. The release may lie anywhere; a coordinate is 0 when the release's x (for
// the horizontal one) or y (for the vertical one) is 0.
void viewPress(View view) {
    if (Edit == 1 && pcount >= MaxPoints) return;
    MouseXY m;
    GetMouse(m);
    int z = xzoom;
    int originX = view == View::Side ? 158 : 53;
    int originY = view == View::Top ? 155 : 50;
    int h = m.X == 0 ? 0 : (m.X - originX) / z;
    int v = m.Y == 0 ? 0 : (originY - m.Y) / z;
    if (Edit == 1) {
        PolyPoint3D& p = panel[pcount];
        switch (view) {
        case View::Front:
            Z3D_SetVertex(h, v, 0, p);
            break;
        case View::Side:
            Z3D_SetVertex(0, v, h, p);
            break;
        case View::Top:
            Z3D_SetVertex(h, 0, v, p);
            break;
        }
        pcount = pcount + 1;
    } else if (Edit == 3 && pindex >= 0 && pindex < MaxPoints) {
        PolyPoint3D& p = panel[pindex];
        switch (view) {
        case View::Front:
            Z3D_SetVertex(h, v, p.Z, p);
            break;
        case View::Side:
            Z3D_SetVertex(p.X, v, h, p);
            break;
        case View::Top:
            Z3D_SetVertex(h, -p.Y, v, p);
            break;
        }
    }
}

} // namespace

void HandlePress(int x, int y) {
    SaveFailed = false;
    LoadFailed = false;
    auto in = [x, y](int x1, int x2, int y1, int y2) { return inside(x, y, x1, x2, y1, y2); };

    if (in(298, 314, 187, 196)) pointListUp();
    if (in(298, 314, 197, 206)) pointListDown();
    if (in(159, 169, 211, 235)) triangleListBack();
    if (in(171, 181, 211, 235)) triangleListForward();
    if (in(257, 274, 184, 201)) textureStripBack();
    if (in(276, 293, 184, 201)) textureStripForward();
    if (in(288, 301, 209, 222)) xzoom = 1;
    if (in(303, 316, 209, 222)) xzoom = 2;
    if (in(288, 301, 224, 237)) xzoom = 3;
    if (in(303, 316, 224, 237)) xzoom = 5;
    if (in(185, 194, 209, 237)) colourPicker();
    if (in(256, 284, 209, 237)) turningPreview();
    if (in(255, 295, 5, 214)) textureChoice();
    if (in(1, 208, 209, 238)) triangleChoice();
    if (in(298, 314, 3, 214) && Finish2 == 1) pointChoice();
    if (in(298, 314, 3, 214) && Edit == 2 && Finish2 == 0) cornerPicking();
    if (in(196, 207, 209, 217)) textureCoordinates(1);
    if (in(196, 207, 219, 227)) textureCoordinates(2);
    if (in(196, 207, 229, 237)) textureCoordinates(3);
    if (in(218, 248, 5, 39)) Edit = 1;
    if (in(218, 248, 40, 74)) {
        Edit = 2;
        Finish2 = 0;
    }
    if (in(218, 248, 75, 109)) Edit = 3;
    if (in(218, 248, 110, 143)) newTriangle();
    if (in(218, 248, 145, 178)) saveModel();
    if (in(218, 248, 180, 213)) loadModel();
    if (in(218, 248, 215, 236)) Quit = true;
    if (in(4, 103, 2, 101) && (Edit == 1 || Edit == 3)) viewPress(View::Front);
    if (in(109, 208, 2, 101) && (Edit == 1 || Edit == 3)) viewPress(View::Side);
    if (in(5, 104, 107, 206) && (Edit == 1 || Edit == 3)) viewPress(View::Top);
}

} // namespace polyvane
