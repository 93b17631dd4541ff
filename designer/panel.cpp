// The press handler and the editing commands of the designer.
//
// One left-button press is tested against the press regions of layout.h in their order, all
// with the same press position; every region that contains it and whose condition holds runs its
// command, so where regions overlap several commands run one after the other. Commands that need
// more input either wait for a left release (GetMouse) or run a modal loop of their own over the
// event queue; the next region's command starts only when the earlier one has finished.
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
#include "layout.h"
#include "primitives.h"

namespace polyvane {

using namespace layout;

bool SaveFailed = false;
bool LoadFailed = false;

namespace {

constexpr uint16_t NewTriangleColour = 0x001F; // blue
constexpr uint16_t PlacingOutline = 0xFFE0;    // yellow, as the active mode's outline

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

// The colour button. The sample is read from what the previous frame left on the screen, so it
// comes from the palette once the picker has drawn it; any button press gives it to the triangle.
void colourPicker() {
    DeltaList3D* current = CurrentTriangle();
    if (!current) return;
    uint16_t sample = 0;
    bool done = false;
    for (;;) {
        if (!PollEvent(&event)) {
            if (done) {
                // The palette goes and the triangle shows its colour at once, not only at the
                // triangle choice's release that follows.
                Update();
                return;
            }
            WaitForInput();
            continue;
        }
        if (EndsCommand(event)) return;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            Z3D_SetColor(sample, *current);
            done = true;
            continue;
        }
        MouseXY at;
        if (EventPosition(event, at) && PaletteArea.contains(at.X, at.Y)) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen->pixels) +
                                                    at.Y * screen->pitch);
            sample = row[at.X];
        }
        Video_DrawImage(background, screen, 0, 0);
        DrawPoints();
        Video_DrawImage(palette, screen, PaletteAt.x, PaletteAt.y);
        const Rect& swatch = SampleSwatch;
        Video_DrawBoxFilled(screen, swatch.x1, swatch.y1, swatch.x2, swatch.y2, sample);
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

// The preview button. The model turns about Y one degree a frame in the box until a press in the
// box; Model keeps the stages, centre and angle reached, so a later save writes them.
void turningPreview() {
    Model.PointCount = pcount;
    Model.PolyCount = count;
    Model.CenterX = PreviewOrigin.x;
    Model.CenterY = PreviewOrigin.y;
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
        bool taken = PollEvent(&event);
        if (taken && EndsCommand(event)) break;
        Video_DrawImage(background, screen, 0, 0);
        DrawImgList();
        DrawPoints();
        Video_DrawBoxFilled(screen, PreviewBox.x1, PreviewBox.y1, PreviewBox.x2, PreviewBox.y2, 0);
        Model.AngleY = Model.AngleY >= 359 ? 0 : Model.AngleY + 1;
        Z3D_TransformModel(Model, panel);
        Z3D_DrawModel(screen, Model, panel, previewList, vec, cbuff);
        Video_Sync(screen);
        stop = taken && event.type == SDL_MOUSEBUTTONDOWN &&
               PreviewBox.contains(event.button.x, event.button.y);
    }
    Model.PolyCount = count;
}

// The texture strip. Only the release's row counts: row d of the strip shows slot stindex + d.
void textureChoice() {
    DeltaList3D* current = CurrentTriangle();
    if (!current) return;
    MouseXY m;
    if (!GetMouse(m)) return;
    int d = (m.Y - StripTop) / TilePitch;
    if (d < 0 || d > TilesShown - 1) return;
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

// The triangle list. The release's list column makes that slot's triangle current, also beyond
// count.
void triangleChoice() {
    MouseXY m;
    if (!GetMouse(m)) return;
    int d = (m.X - Slot(0).x1) / SlotPitch;
    if (d >= 0 && d <= SlotsShown - 1 && spindex + d < MaxTriangles) index = spindex + d;
    Edit = 0;
}

// The point shown on the point-list row under a release, or -1.
int32_t pointUnder(const MouseXY& m) {
    int r = (m.Y - PointRowY(0)) / PointRowPitch;
    if (r < 0 || r > PointRowsShown - 1) return -1;
    int32_t p = snindex + r;
    return p >= 0 && p <= pcount - 1 ? p : -1;
}

// The point list, with no corner picking pending.
void pointChoice() {
    MouseXY m;
    if (!GetMouse(m)) return;
    int32_t p = pointUnder(m);
    if (p >= 0) pindex = p;
}

// The point list while corner picking is armed. Each corner waits for a release on a row of the
// point list that shows a point; other releases are passed over. The three corners may name the
// same point.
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
            if (!GetMouse(m)) return;
            if (PointList.contains(m.X, m.Y)) p = pointUnder(m);
        }
        *corner = p;
        // Shown at once: the next corner's wait draws nothing until an event comes.
        Update();
    }
    Finish2 = 1;
}

// The corner buttons: texture coordinates of corner k follow the pointer over the preview box
// until a button press inside it. Events without a position change nothing but still redraw.
// The corner's button is outlined from the start until the command ends: until the pointer
// reaches the box nothing else shows that the press was taken, or that it is still waited on.
void textureCoordinates(int k) {
    DeltaList3D* current = CurrentTriangle();
    if (!current) return;
    int32_t* u = k == 1 ? &current->U1 : k == 2 ? &current->U2 : &current->U3;
    int32_t* v = k == 1 ? &current->V1 : k == 2 ? &current->V2 : &current->V3;
    const Rect& button = k == 1 ? CornerButton1 : k == 2 ? CornerButton2 : CornerButton3;
    auto redraw = [&button] {
        Video_DrawImage(background, screen, 0, 0);
        DrawPoints();
        Video_DrawBox(screen, button.x1, button.y1, button.x2, button.y2, PlacingOutline);
        Video_Sync(screen);
    };
    redraw();
    bool done = false;
    for (;;) {
        if (!PollEvent(&event)) {
            if (done) return;
            WaitForInput();
            continue;
        }
        if (EndsCommand(event)) return;
        MouseXY at;
        bool pointer = EventPosition(event, at);
        // Truncating division: the pixels just left of and above the box still give texel 0.
        int tu = (at.X - PreviewBox.x1) / TexelPixels, tv = (at.Y - PreviewBox.y1) / TexelPixels;
        bool onTexel = pointer && tu >= 0 && tu <= 31 && tv >= 0 && tv <= 31;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // A press at u or v 32 (the box's last two columns and rows) is passed over.
            if (onTexel && PreviewBox.contains(at.X, at.Y)) {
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
        redraw();
    }
}

// ---- buttons ----

void newTriangle() {
    if (count >= MaxTriangles) {
        std::fprintf(stderr,
                     "Polyvane: the model holds %d triangles, the most it can; no new "
                     "triangle is added\n",
                     MaxTriangles);
        return;
    }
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
                     Z3D_FileReason(saved));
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
                     Z3D_FileReason(loaded));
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
        if (uint64_t extra = Z3D_FileExtraBytes())
            std::fprintf(stderr,
                         "Polyvane: \"%s\" holds %llu bytes after its last record; they "
                         "are ignored\n",
                         ModelFile, static_cast<unsigned long long>(extra));
    } else {
        std::fprintf(stderr, "Polyvane: could not load \"%s\": %s; the model is kept\n", ModelFile,
                     Z3D_FileReason(loaded));
        LoadFailed = true;
    }
    Update();
}

// ---- the views ----

enum class View { Front, Side, Top };

// A press in a view. The release may lie anywhere; a coordinate is 0 when the release's x (for
// the horizontal one) or y (for the vertical one) is 0.
void viewPress(View view) {
    if (Edit == 1 && pcount >= MaxPoints) {
        std::fprintf(stderr,
                     "Polyvane: the model holds %d points, the most it can; no point is "
                     "added\n",
                     MaxPoints);
        return;
    }
    MouseXY m;
    if (!GetMouse(m)) return;
    int z = xzoom;
    Pixel origin = view == View::Front ? FrontOrigin : view == View::Side ? SideOrigin : TopOrigin;
    int h = m.X == 0 ? 0 : (m.X - origin.x) / z;
    int v = m.Y == 0 ? 0 : (origin.y - m.Y) / z;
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

bool holds(When when) {
    switch (when) {
    case When::Always:
        return true;
    case When::CornersDone:
        return Finish2 == 1;
    case When::PickingArmed:
        return Edit == 2 && Finish2 == 0;
    case When::AddingOrMoving:
        return Edit == 1 || Edit == 3;
    }
    return false;
}

void run(Command command) {
    switch (command) {
    case Command::PointListUp:
        return pointListUp();
    case Command::PointListDown:
        return pointListDown();
    case Command::TriangleListBack:
        return triangleListBack();
    case Command::TriangleListForward:
        return triangleListForward();
    case Command::StripBack:
        return textureStripBack();
    case Command::StripForward:
        return textureStripForward();
    case Command::Zoom1:
        xzoom = 1;
        return;
    case Command::Zoom2:
        xzoom = 2;
        return;
    case Command::Zoom3:
        xzoom = 3;
        return;
    case Command::Zoom5:
        xzoom = 5;
        return;
    case Command::ColourPicker:
        return colourPicker();
    case Command::TurningPreview:
        return turningPreview();
    case Command::TextureChoice:
        return textureChoice();
    case Command::TriangleChoice:
        return triangleChoice();
    case Command::PointChoice:
        return pointChoice();
    case Command::CornerPicking:
        return cornerPicking();
    case Command::TextureCoordinates1:
        return textureCoordinates(1);
    case Command::TextureCoordinates2:
        return textureCoordinates(2);
    case Command::TextureCoordinates3:
        return textureCoordinates(3);
    case Command::AddPoints:
        Edit = 1;
        return;
    case Command::PickCorners:
        Edit = 2;
        Finish2 = 0;
        return;
    case Command::MovePoints:
        Edit = 3;
        return;
    case Command::NewTriangle:
        return newTriangle();
    case Command::Save:
        return saveModel();
    case Command::Load:
        return loadModel();
    case Command::Quit:
        Quit = true;
        return;
    case Command::FrontViewPress:
        return viewPress(View::Front);
    case Command::SideViewPress:
        return viewPress(View::Side);
    case Command::TopViewPress:
        return viewPress(View::Top);
    }
}

} // namespace

void HandlePress(int x, int y) {
    SaveFailed = false;
    LoadFailed = false;
    QuitInCommand = false;
    // Each condition is taken at its region's turn, after the commands before it have run; a
    // quit request taken by a command passes over the regions after it.
    for (const PressRegion& region : PressRegions)
        if (!QuitInCommand && region.rect.contains(x, y) && holds(region.when)) run(region.command);
}

} // namespace polyvane
