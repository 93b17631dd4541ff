// ostra render: a model drawn by the desktop engine into a 320x240 picture held in memory.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL/SDL.h>

#include "commands.h"
#include "common.h"
#include "graphics2d.h"
#include "primitives.h"

namespace ostra {

namespace {

// The ranges and defaults named here are enforced elsewhere: the ranges in parseRenderRequest,
// most defaults in RenderRequest's initialisers. A changed limit has to be changed in both places.
const char* const RenderHelp =
    "Usage: ostra render MODEL.vxm OUT.png [options]\n"
    "\n"
    "Draws the model with the engine's own draw call into a 320x240 RGB565 surface held in\n"
    "memory and writes it, each level expanded to the nearest 8-bit value, as PNG, BMP, TGA\n"
    "or JPEG (quality 95) as the name of OUT ends in .png, .bmp, .tga, .jpg or .jpeg, in any\n"
    "case; another ending is refused.\n"
    "The turned coordinates start from X, Y, Z for every picture, whatever the file holds.\n"
    "Options (the header's values are the defaults where named):\n"
    "  --angles X,Y,Z      angles in whole degrees, 0..359 (header)\n"
    "  --stages X,Y,Z      stage of each axis: 1, 2 or 3 turns at that stage, 0 not at all\n"
    "                      (header; with --angles on a model whose stages are all 0,\n"
    "                      1,2,3 with a note)\n"
    "  --center X,Y        the pixel of the model's origin, 0..319, 0..239 (160,120)\n"
    "  --lens FACTOR       turns the lens on: points pulled towards the centre by one pixel\n"
    "                      per FACTOR units of depth, FACTOR 1..1000 (off)\n"
    "  --scale K           multiplies every coordinate by K, 1..32767 (1)\n"
    "  --alpha A           blends every pixel at A percent, 0..100, over the background\n"
    "                      (opaque)\n"
    "  --depth-sort on|off draws the triangles back to front by their centres (header)\n"
    "  --cull on|off       skips triangles facing away; the culling normals are computed as\n"
    "                      ostra import --normals writes them (header)\n"
    "  --textures LIST     fills texture slots 0, 1, 2 ... from the raw files of a list in\n"
    "                      the designer's format, names taken relative to the list's folder\n"
    "                      (slots without a file are black)\n"
    "  --background COLOUR RGB565 colour of the empty picture, as 0xF800 or 63488 (0)\n"
    "  --turn N            a turntable of N pictures OUT-000.png, OUT-001.png ... (with\n"
    "                      OUT's ending): picture i turns about Y by AngleY + i x 360 / N\n"
    "                      (whole degrees, rounded down), N 1..360; when Y has no stage it\n"
    "                      turns after the other axes; a symbolic link at one of those\n"
    "                      names is replaced, never followed\n"
    "The model must pass every check of ostra info.\n"
    "\n";

const char* const RenderStatuses =
    "Exit status:\n"
    "  0  done\n"
    "  2  bad arguments, or an output that is an input\n"
    "  3  the model, the texture list or a texture cannot be opened or read\n"
    "  4  the model fails a check of ostra info, or --scale takes it out of range\n"
    "  5  a picture could not be written (no old file is changed)\n";

// Takes exactly on, off, 1 or 0, in lower case. It stores 1 or 0 and leaves out as it was on
// failure, so -1 in a RenderRequest keeps meaning that the option was not given.
bool parseSwitch(const std::string& text, int32_t& out) {
    if (text == "on" || text == "1")
        out = 1;
    else if (text == "off" || text == "0")
        out = 0;
    else
        return false;
    return true;
}

bool parseColour(const std::string& text, uint16_t& out) {
    // strtol would read an empty text as 0 with end at the terminator, so without this test an
    // empty value would pass as black.
    if (text.empty()) return false;
    // strtol sets errno when the number overflows but does not clear it on success, so an error
    // left by an earlier call would refuse a good colour.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation: 0xF800 and 63488 give the same colour, and a
    // leading 0 means octal, so 010 is 8.
    long value = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < 0 || value > 0xFFFF) return false;
    out = uint16_t(value);
    return true;
}

// The picture's name for frame i of a turntable: OUT.png -> OUT-007.png.
std::string frameName(const std::string& out, int frame) {
    // The number is padded to three digits, enough for the last of 360 frames (359), so the names
    // sort in the order of the turn.
    return withExtension(out, format("-%03d", frame) + extensionOf(out));
}

// The surface encoded as a picture file for path.
bool encodeSurface(SDL_Surface* surface, PictureFormat type, const std::string& path,
                   OutputFile& out, std::string& error) {
    std::vector<unsigned char> rgb(size_t(ScreenWidth) * ScreenHeight * 3);
    for (int y = 0; y < ScreenHeight; y++) {
        // pitch is the length of a row in bytes and may be more than the 640 that 320 pixels take,
        // so the row is found by bytes first and read as 16-bit pixels afterwards.
        const auto* row = reinterpret_cast<const uint16_t*>(
            static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        // The target rows are packed without padding, three bytes a pixel: x = 2, y = 1 lands at
        // (320 + 2) * 3 = 966.
        for (int x = 0; x < ScreenWidth; x++)
            rgb8FromRgb565(row[x], &rgb[(size_t(y) * ScreenWidth + size_t(x)) * 3]);
    }
    std::vector<unsigned char> encoded;
    if (!encodePicture(type, ScreenWidth, ScreenHeight, 3, rgb.data(), encoded)) {
        error = "cannot encode the picture for " + shown(path);
        return false;
    }
    // The picture is held in memory here, and nothing reaches the disk before drawPictures passes
    // it to replaceFiles. The false is for a name the user gave; drawPictures sets derived
    // afterwards for a turntable.
    out = {path, std::string(encoded.begin(), encoded.end()), false};
    return true;
}

// ---------------------------------------------------------------------------------------------
// The stages of a render, in the order the driver runs them. Each returns StatusOK to go on, or
// the status to exit with once it has printed its message.
// ---------------------------------------------------------------------------------------------

// What the command line asks for; -1 where the header's value stays.
struct RenderRequest {
    std::string in, out;
    // Empty angles or stages mean that the option was not given and the header's values stay,
    // which prepareModel tests with empty().
    std::vector<long> angles, stages, center = {160, 120};
    // 0 stands for no lens and no turntable, as both options start at 1. alpha needs -1 for its
    // absence, because 0 percent is a level the user may ask for.
    long lens = 0, scale = 1, alpha = -1, turn = 0;
    int32_t depthSort = -1, cull = -1;
    uint16_t background = 0;
    TextureList list;
    PictureFormat type = PictureFormat::Png; // from the output's extension
};

// Stops at the first bad option, with its message printed and the status returned. --textures is
// not handled here: runRender fills r.list afterwards through readTextureListOption.
int parseRenderRequest(const Arguments& args, RenderRequest& r) {
    const char* const name = "render";
    if (args.operands.size() != 2)
        return fail(StatusUsage, name,
                    "needs a model file and a picture; see ostra render "
                    "--help");
    r.in = args.operands[0];
    r.out = args.operands[1];
    if (!pictureFormatFor(r.out, r.type))
        return fail(StatusUsage, name,
                    format("%s: a picture's name ends in %s, which chooses its format",
                           shown(r.out).c_str(), PictureExtensions));
    const std::string* v;
    // Call this only for an option that was given: it dereferences args.value(option), which is
    // null for an absent one.
    auto bad = [&](const char* option, const char* what) {
        return fail(StatusUsage, name,
                    format("--%s needs %s, not %s", option, what, args.value(option)->c_str()));
    };
    // Each test below has this shape: an absent option gives a null v, the parse is skipped and
    // the default in r stays.
    if ((v = args.value("angles")) && !parseIntList(*v, 3, 0, 359, r.angles))
        return bad("angles", "three angles X,Y,Z in 0..359");
    if ((v = args.value("stages")) && !parseIntList(*v, 3, 0, 3, r.stages))
        return bad("stages", "three stages X,Y,Z in 0..3");
    // Both numbers are parsed against the wider range of X, so Y needs its own test: 100,300
    // passes the list but is refused because 300 is over 239.
    if ((v = args.value("center")) &&
        !(parseIntList(*v, 2, 0, 319, r.center) && r.center[1] <= 239))
        return bad("center", "a pixel X,Y in 0..319, 0..239");
    if ((v = args.value("lens")) && !parseInt(*v, 1, 1000, r.lens))
        return bad("lens", "a factor in 1..1000");
    if ((v = args.value("scale")) && !parseInt(*v, 1, CoordinateLimit, r.scale))
        return bad("scale", "a whole factor in 1..32767");
    if ((v = args.value("alpha")) && !parseInt(*v, 0, 100, r.alpha))
        return bad("alpha", "a level in 0..100");
    if ((v = args.value("depth-sort")) && !parseSwitch(*v, r.depthSort))
        return bad("depth-sort", "on or off");
    if ((v = args.value("cull")) && !parseSwitch(*v, r.cull)) return bad("cull", "on or off");
    if ((v = args.value("background")) && !parseColour(*v, r.background))
        return bad("background", "an RGB565 colour 0..0xFFFF");
    if ((v = args.value("turn")) && !parseInt(*v, 1, 360, r.turn))
        return bad("turn", "a number of pictures in 1..360");
    return StatusOK;
}

// The pictures the render writes: OUT, or each picture of the turntable.
std::vector<std::string> outputsOf(const RenderRequest& r) {
    // The test is for 0 and not for one picture: --turn 1 still writes OUT-000.png, not OUT.png.
    if (r.turn == 0) return {r.out};
    std::vector<std::string> frames;
    // The names come from frameName, as they do in drawPictures, so the overlap check in runRender
    // sees the very files that will be written.
    for (int frame = 0; frame < r.turn; frame++) frames.push_back(frameName(r.out, frame));
    return frames;
}

// The model with the options laid over its header, checked as it will be drawn: an angle from
// the header matters once its axis has a stage.
int prepareModel(const RenderRequest& r, ModelData& model) {
    const char* const name = "render";
    std::string error;
    if (int status = loadModel(r.in, model, error)) return fail(status, name, error);
    Model3D& h = model.header;
    if (!r.angles.empty()) {
        h.AngleX = int32_t(r.angles[0]);
        h.AngleY = int32_t(r.angles[1]);
        h.AngleZ = int32_t(r.angles[2]);
    }
    // Given stages replace all three, zeros included. With --stages 0,0,0 the branch below is not
    // reached, so --angles then gets no stages of its own.
    if (!r.stages.empty()) {
        h.RotXStage = int32_t(r.stages[0]);
        h.RotYStage = int32_t(r.stages[1]);
        h.RotZStage = int32_t(r.stages[2]);
    } else if (!r.angles.empty() && h.RotXStage == 0 && h.RotYStage == 0 && h.RotZStage == 0) {
        // Angles on a model that turns about no axis would change nothing.
        h.RotXStage = 1;
        h.RotYStage = 2;
        h.RotZStage = 3;
        note(name, "note: " + shown(r.in) +
                       " turns about no axis (all stages 0); --angles turns it about X, Y and Z "
                       "in that order (--stages chooses)");
    }
    h.CenterX = int32_t(r.center[0]);
    h.CenterY = int32_t(r.center[1]);
    if (r.depthSort >= 0) h.DepthSort = r.depthSort;
    if (r.cull >= 0) h.BackCull = r.cull;
    // A header may hold any number, so whatever lies outside 1..3 counts here as no stage.
    auto staged = [](int32_t stage) { return stage >= 1 && stage <= 3 ? stage : 0; };
    if (r.turn > 0 && !staged(h.RotYStage)) {
        // Y goes after the last axis that turns: X at 1 and Z at 2 put Y at 3, and no other axis
        // puts Y at 1. A stage 3 already taken leaves no later place, even if stage 1 or 2 is
        // free.
        int32_t last = std::max(staged(h.RotXStage), staged(h.RotZStage));
        if (last == 3)
            return fail(StatusUsage, name,
                        "--turn needs a stage for Y after the other axes, but one is at stage "
                        "3; give Y a stage with --stages");
        h.RotYStage = last + 1;
    }
    // Runs after every change to the header above, so that bad values brought in by the options or
    // by the stage chosen for Y are caught too. Only the first problem is printed.
    std::vector<Problem> problems = checkModel(model);
    if (!problems.empty())
        return fail(StatusDoesNotFit, name,
                    shown(r.in) + ": " + problems[0].text + "; \"ostra info " + shown(r.in) +
                        "\" lists all faults");
    return StatusOK;
}

// --scale, refused where a vertex would land 32767 or more from the origin.
int scaleModel(const RenderRequest& r, ModelData& model) {
    if (r.scale <= 1) return StatusOK;
    // Squared distances are compared, so a root is needed only for the message. With coordinates
    // under 32767 the products below stay under 3 * 2^60, which fits in 64 bits.
    const int64_t limit2 = int64_t(CoordinateLimit) * CoordinateLimit;
    for (const PolyPoint3D& p : model.points) {
        int64_t d2 =
            (int64_t(p.X) * p.X + int64_t(p.Y) * p.Y + int64_t(p.Z) * p.Z) * r.scale * r.scale;
        // For a vertex at (300, 400, 0), 500 from the origin, --scale 60 gives 30000 and passes,
        // while --scale 100 gives 50000 and is refused. Exactly 32767 is refused as well.
        if (d2 >= limit2)
            return fail(StatusDoesNotFit, "render",
                        format("--scale %ld puts a vertex of %s %.0f from the origin; the "
                               "engine takes less than %d",
                               r.scale, shown(r.in).c_str(), std::sqrt(double(d2)),
                               CoordinateLimit));
    }
    // Reached once every vertex has passed, so a refused scale leaves the model unchanged. The
    // points are multiplied in place, and the normals and centres in drawPictures are worked out
    // from the scaled model.
    Z3D_MultiplyModel(model.header, model.points.data(), int(r.scale));
    return StatusOK;
}

// The list's raw textures into slots 0, 1, 2 ..., names relative to the list's folder.
int loadTextures(const TextureList& list) {
    for (size_t slot = 0; slot < list.names.size(); slot++) {
        // files runs parallel to names: the same index gives the path to open, and that index is
        // also the slot the triangles refer to.
        const std::string& path = list.files[slot];
        Z3D_FileResult loaded = Z3D_LoadTextureChecked(path.c_str(), int(slot));
        if (loaded != Z3D_FileOK)
            return fail(StatusUnreadable, "render",
                        format("cannot read the texture %s of slot %zu: %s", shown(path).c_str(),
                               slot, Z3D_FileReason(loaded)));
    }
    return StatusOK;
}

// The engine's settings from the options, and a 320x240 RGB565 surface as its target.
int setUpEngine(const RenderRequest& r, SDL_Surface*& surface) {
    Setup3D();
    // Tested against -1 and not 0, so that --alpha 0 still turns blending on.
    Z3D_EnableAlphaBlending(r.alpha >= 0 ? 1 : 0);
    if (r.alpha >= 0) Z3D_SetAlpha(int(r.alpha));
    Z3D_SetLensStatus(r.lens > 0 ? 1 : 0);
    if (r.lens > 0) Z3D_SetLensFactor(int(r.lens));

    // The masks give 5 bits to red, 6 to green and 5 to blue, without alpha, which is the layout
    // encodeSurface reads. A software surface keeps its pixels in ordinary memory. The caller
    // frees it, whatever status is returned.
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, 16, 0xF800, 0x07E0,
                                   0x001F, 0);
    if (!surface)
        return fail(StatusCannotWrite, "render", "no surface: " + std::string(SDL_GetError()));
    // Registered as the designer registers its screen, with the same checks.
    Video_Setup(surface);
    return StatusOK;
}

// Each picture drawn and written: one, or the turntable's.
int drawPictures(const RenderRequest& r, ModelData& model, SDL_Surface* surface) {
    // A reference, so the angle set for each frame below changes the model's own header.
    Model3D& h = model.header;
    std::vector<CullVector3D> culling = cullingNormals(model);
    std::vector<PolyPoint3D> centres(model.triangles.size());
    // Has to come before the frame loop, which starts each centre's turned coordinates from its X,
    // Y and Z. There is one centre for each triangle.
    Z3D_SetupCBuffer(h, model.points.data(), model.triangles.data(), centres.data());

    const int frames = r.turn > 0 ? int(r.turn) : 1;
    // Kept apart because h.AngleY is overwritten for every frame; each angle is worked out from
    // this start and not from the frame before.
    const int32_t startAngle = h.AngleY;
    std::string error;
    // A turntable is written all together or not at all.
    std::vector<OutputFile> pictures(static_cast<size_t>(frames));
    for (int frame = 0; frame < frames; frame++) {
        // All frames share one surface, so without this fill the previous picture would remain
        // wherever the new one does not draw, and would show through with --alpha.
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++) display[y][x] = r.background;
        // Without an axis at stage 1 the engine turns what the turned coordinates already
        // hold, so every picture starts them from the model's own coordinates.
        for (PolyPoint3D& p : model.points) {
            p.TX = p.X;
            p.TY = p.Y;
            p.TZ = p.Z;
        }
        // The centres carry turned coordinates of their own; left from the frame before, they
        // would no longer match the points reset above.
        for (PolyPoint3D& c : centres) {
            c.TX = c.X;
            c.TY = c.Y;
            c.TZ = c.Z;
        }
        // Multiplying before dividing keeps the rounding from adding up: with 7 pictures, frame 3
        // is at 1080 / 7 = 154 degrees, not 3 * 51 = 153. The remainder brings the sum back into
        // 0..359: start 350 and frame 1 give 350 + 51 = 401, so 41.
        if (r.turn > 0) h.AngleY = (startAngle + frame * 360 / frames) % 360;
        Z3D_DrawModel(surface, h, model.points.data(), model.triangles.data(), culling.data(),
                      centres.data());
        const std::string path = r.turn > 0 ? frameName(r.out, frame) : r.out;
        if (!encodeSurface(surface, r.type, path, pictures[size_t(frame)], error))
            return fail(StatusCannotWrite, "render", error);
        pictures[size_t(frame)].derived = r.turn > 0; // the turntable's names are made up
    }
    // Reached only when every frame has been drawn and encoded, so a failure on the way returns
    // before any file is touched.
    if (!replaceFiles(pictures, error)) return fail(StatusCannotWrite, "render", error);
    return StatusOK;
}

} // namespace

// Runs the stages in order and stops at the first that returns something other than StatusOK.
// Arguments, overlaps and the list come before the model, and the model is checked and scaled
// before the engine is set up to draw it.
int runRender(int argc, char** argv, int first) {
    Arguments args;
    int status = StatusOK;
    // On false the command is already over, and status holds what to exit with.
    if (!startCommand(argc, argv, first, "render",
                      {"angles", "stages", "center", "lens", "scale", "alpha", "depth-sort", "cull",
                       "textures", "background", "turn"},
                      {}, RenderHelp, RenderStatuses, args, status))
        return status;
    RenderRequest request;
    if ((status = parseRenderRequest(args, request))) return status;
    // Needs the parsed request, since the outputs depend on both OUT and --turn. It comes before
    // any drawing, so an output that is also an input is refused while that input is still whole.
    if ((status = refuseOverlaps("render", inputsOf(args), outputsOf(request)))) return status;
    if ((status = readTextureListOption(args, "render", request.list))) return status;
    ModelData model;
    if ((status = prepareModel(request, model))) return status;
    if ((status = scaleModel(request, model))) return status;
    if ((status = loadTextures(request.list))) return status;
    SDL_Surface* surface = nullptr;
    // From here to Z3D_CleanUp there is no early return: a failed setup or drawing still has to
    // free the surface and clean up the engine. The surface is null when it could not be created,
    // hence the test before it is freed.
    status = setUpEngine(request, surface);
    if (status == StatusOK) status = drawPictures(request, model, surface);
    if (surface) SDL_FreeSurface(surface);
    Z3D_CleanUp();
    if (status != StatusOK) return status;
    const int frames = request.turn > 0 ? int(request.turn) : 1;
    // A turntable is reported by its first picture's name and the number of pictures, as in
    // "OUT-000.png: 12 pictures of 320x240".
    std::printf("%s: %d picture%s of 320x240\n",
                shown(request.turn > 0 ? frameName(request.out, 0) : request.out).c_str(), frames,
                frames == 1 ? "" : "s");
    return StatusOK;
}

} // namespace ostra
