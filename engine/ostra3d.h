// Ostra3D / Ostra3DW - the integer-only 3D engine for 320x240 RGB565 screens.
//
// One source, two builds. The handheld build (module Ostra3D, OSTRA_DESKTOP 0) draws into the
// back buffer of the framebuffer backend; the desktop build (module Ostra3DW, OSTRA_DESKTOP 1)
// takes the target SDL surface as the first argument of its drawing calls and names three
// functions differently (Setup3D, FindDistance2D, FindDistance3D).
//
// State: the settings below, the fixed-point tables (heap tables allocated zero-filled at
// program start, Gap3D static), the edge lists Left and Right, the texture store Texture and
// the depth-sort buffer vbuffer. The caller owns every model array; the engine keeps no
// pointer to them between calls. One thread; no call is reentrant.
//
// Calling order: Z3D_Setup (Setup3D) once -> build or load models -> per frame
// Z3D_DrawModel (or Z3D_TransformModel + Z3D_DotPoly / Z3D_LinePoly) -> Z3D_CleanUp when done
// (a later set-up starts again).
//
// Units: screen positions in whole pixels (x right, y down), angles in whole degrees 0..359,
// 16.16 fixed point for slopes and texture steps, colours RGB565.
//
// The handheld build's header compiles as C99, C++98 and C++17 (ostrakit.h): C++ programs pass
// records by reference, C programs by pointer to the twins of the same names at the end.
#ifndef OSTRA3D_H
#define OSTRA3D_H

#include <stddef.h>
#include <stdint.h>

#include "ostrakit.h"

#if OSTRA_DESKTOP
#include <SDL/SDL.h>
#endif

OSTRA_KIT_BEGIN

// ---------------------------------------------------------------------------------------------
// Records. The model file is a raw little-endian dump of Model3D, PolyPoint3D and DeltaList3D,
// so their layout is fixed and checked below.
// ---------------------------------------------------------------------------------------------

// One model's header: 15 int32 words, 60 bytes.
typedef struct Model3D {
    int32_t PointCount;  //  0: vertices in use
    int32_t PolyCount;   //  4: triangles in use (and culling records, centre-buffer entries)
    int32_t RotXStage;   //  8: stage 1, 2 or 3 of the turn about X; anything else: no turn
    int32_t AngleX;      // 12: its angle, 0..359
    int32_t RotYStage;   // 16
    int32_t AngleY;      // 20
    int32_t RotZStage;   // 24
    int32_t AngleZ;      // 28
    int32_t Reserved[3]; // 32: never interpreted, kept as loaded
    int32_t CenterX;     // 44: screen column of the model's origin
    int32_t CenterY;     // 48: screen row of the model's origin
    int32_t DepthSort;   // 52: nonzero: draw back to front by triangle centres
    int32_t BackCull;    // 56: nonzero: skip triangles whose turned normal faces away
} Model3D;

// One vertex, 24 bytes. Y is stored negated (Z3D_SetVertex stores -y), so +y points up.
typedef struct PolyPoint3D {
    int32_t X, Y, Z;    //  0,  4,  8: model space, pixels
    int32_t TX, TY, TZ; // 12, 16, 20: turned (and lens-pulled) position; TZ grows away
} PolyPoint3D;

// One triangle, 48 bytes. U and V are whole texels of a 32x32 texture (0..31).
typedef struct DeltaList3D {
    int32_t P1, U1, V1; //  0: first corner's vertex index and texture column, row
    int32_t P2, U2, V2; // 12
    int32_t P3, U3, V3; // 24
    int32_t UseTexture; // 36: exactly 1: filled from slot TextureNo; else flat Color
    uint16_t Color;     // 40: RGB565
    uint8_t Filler[2];  // 42: never read or written by the engine; saved as it stands
    int32_t TextureNo;  // 44: texture slot 0..63
} DeltaList3D;

// One triangle's culling data, 16 bytes, index-parallel to the triangles.
typedef struct CullVector3D {
    int32_t NX, NY, NZ; // normal in model space (negated-y space like PolyPoint3D::Y)
    int32_t Visible;    // written by Z3D_DrawModel when BackCull is on: 1 draw, 0 skip
} CullVector3D;

OSTRA_LAYOUT(sizeof(Model3D) == 60, Model3D_is_60_bytes_in_the_model_file)
OSTRA_LAYOUT(offsetof(Model3D, Reserved) == 32 && offsetof(Model3D, CenterX) == 44 &&
                 offsetof(Model3D, BackCull) == 56,
             Model3D_field_offsets)
OSTRA_LAYOUT(sizeof(PolyPoint3D) == 24 && offsetof(PolyPoint3D, TX) == 12 &&
                 offsetof(PolyPoint3D, TZ) == 20,
             PolyPoint3D_layout)
OSTRA_LAYOUT(sizeof(DeltaList3D) == 48, DeltaList3D_is_48_bytes_in_the_model_file)
OSTRA_LAYOUT(offsetof(DeltaList3D, P2) == 12 && offsetof(DeltaList3D, P3) == 24 &&
                 offsetof(DeltaList3D, UseTexture) == 36 && offsetof(DeltaList3D, Color) == 40 &&
                 offsetof(DeltaList3D, Filler) == 42 && offsetof(DeltaList3D, TextureNo) == 44,
             DeltaList3D_field_offsets_two_filler_bytes_after_Color)
OSTRA_LAYOUT(sizeof(CullVector3D) == 16 && offsetof(CullVector3D, Visible) == 12,
             CullVector3D_layout)

// ---------------------------------------------------------------------------------------------
// Fixed point and tables
// ---------------------------------------------------------------------------------------------

OSTRA_CONSTANT(int32_t, one, 0x10000)  // 1.0 in 16.16
OSTRA_CONSTANT(int32_t, X31, 0x1F0000) // 31.0 in 16.16
OSTRA_CONSTANT(int32_t, X32, 0x200000) // 32.0 in 16.16

// Heap tables, allocated zero-filled at program start, filled by Z3D_Setup, freed by
// Z3D_CleanUp.
extern int32_t* Cs;      // 360: cosine of d degrees, 16.16
extern int32_t* Sn;      // 360: sine of d degrees, 16.16
extern int32_t* Space32; // 640: i << 16
extern int32_t* M32;     // 640: 32.0 / i, entry 0 is 0
extern int32_t* T31;     // 640: 31.0 / i, entry 0 is 0

// Depth-sort buffer entry: depth then triangle index.
typedef struct VBuffer3D {
    int32_t Depth;
    int32_t Index;
} VBuffer3D;
OSTRA_LAYOUT(sizeof(VBuffer3D) == 8, vbuffer_entries_are_8_bytes)
extern VBuffer3D* vbuffer; // 256 entries, rewritten by every depth-sorted draw

OSTRA_CONSTANT(int, Gap3DRows, 640)
OSTRA_CONSTANT(int, Gap3DColumns, 480)
// Flat table: entry i * 480 + j = (i << 16) / j, rounded down; row 0 and column 0 are 0.
extern int32_t Gap3D[Gap3DRows * Gap3DColumns];

// ---------------------------------------------------------------------------------------------
// Settings (module globals; initial values in brackets)
// ---------------------------------------------------------------------------------------------

extern int32_t Z3D_AlphaBlend;     // [0] the rasteriser blends only when this equals 1
extern int32_t Z3D_Alpha;          // [0] alpha level 0..100
extern int32_t Z3D_Lens;           // [0] the lens is applied only when this equals 1
extern int32_t Z3D_LensFactor;     // [0] last factor given to Z3D_SetLensFactor
extern uint16_t Z3D_LensCap[1000]; // [0] lens pull in pixels for depths 0..999
extern int32_t Z3D_LoX, Z3D_LoY;   // [0, 0] render bounds: left column, top row
extern int32_t Z3D_HiX, Z3D_HiY;   // [319, 239] right column, bottom row

// ---------------------------------------------------------------------------------------------
// Record setters: store their arguments, check nothing, leave other fields alone.
// ---------------------------------------------------------------------------------------------

#ifdef __cplusplus
extern "C++" {
// X = x, Y = -y, Z = z; TX, TY, TZ untouched.
void Z3D_SetVertex(int x, int y, int z, PolyPoint3D& point);
// Corner vertex indices.
void Z3D_SetDeltaList(int p1, int p2, int p3, DeltaList3D& tri);
// Texture column and row at each corner, in texels.
void Z3D_SetDeltaUV(int u1, int v1, int u2, int v2, int u3, int v3, DeltaList3D& tri);
void Z3D_SetUseTexture(int use, DeltaList3D& tri);
void Z3D_SetTexture(int slot, DeltaList3D& tri);
// Color only; the filler bytes after it are not touched.
void Z3D_SetColor(uint16_t colour, DeltaList3D& tri);
}
#endif

// ---------------------------------------------------------------------------------------------
// Settings calls
// ---------------------------------------------------------------------------------------------

void Z3D_EnableAlphaBlending(int on); // stores any value; only 1 blends
void Z3D_SetAlpha(int alpha);         // 0..100; other values are ignored
int Z3D_GetAlpha(void);
void Z3D_SetLensStatus(int status); // stores any value; only 1 applies the lens
int Z3D_GetLensStatus(void);
// Stores factor and refills Z3D_LensCap[1..999] = i / factor (low 16 bits). Factor 0 leaves the
// table as it was.
void Z3D_SetLensFactor(int factor);
int Z3D_GetLensFactor(void);
// Stores the four bounds unchanged (no check, no reordering). Drawing intersects them with the
// screen; the getters return what was set.
void Z3D_SetRenderBounds(int loX, int loY, int hiX, int hiY);
int Z3D_GetRenderLoX(void);
int Z3D_GetRenderHiX(void);
int Z3D_GetRenderLoY(void);
int Z3D_GetRenderHiY(void);

// ---------------------------------------------------------------------------------------------
// Tables and helpers
// ---------------------------------------------------------------------------------------------

#if OSTRA_DESKTOP
void Setup3D(void); // fills the tables; once, before any transformation or drawing
#else
void Z3D_Setup(void); // fills the tables; once, before any transformation or drawing
#endif
// Frees the heap tables and clears their pointers. A later Z3D_Setup (Setup3D) allocates and
// fills them again; until then no transformation, culling or drawing call may come.
void Z3D_CleanUp(void);

// About 0.961 * larger + 0.398 * smaller, no square root.
#if OSTRA_DESKTOP
int FindDistance2D(int dx, int dy);
int FindDistance3D(int dx, int dy, int dz); // about 0.9375 * largest + 0.375 * the others
#else
int Z3D_FindDistance2D(int dx, int dy);
int Z3D_FindDistance3D(int dx, int dy, int dz);
#endif
// Integer part of an unsigned 16.16 value: value >> 16.
uint16_t Ostra_GetInt(uint32_t value);

// ---------------------------------------------------------------------------------------------
// Transformation
// ---------------------------------------------------------------------------------------------

// Turns points[0 .. PointCount-1] by the model's staged rotations (nine passes: stage 1 X, Y,
// Z, stage 2 X, Y, Z, stage 3 X, Y, Z) into TX, TY, TZ, then applies the lens when Z3D_Lens is
// 1. Coordinates must stay within +-32767.
#ifdef __cplusplus
extern "C++" void Z3D_TransformModel(Model3D& model, PolyPoint3D* points);
#endif
// X, Y, Z of points[0 .. PointCount-1] times factor (no overflow check).
void Z3D_MultiplyModel(Model3D model, PolyPoint3D* points, int factor);
// X, Y, Z of points[0 .. PointCount-1] divided by factor, truncating; factor 0 changes nothing.
void Z3D_DivideModel(Model3D model, PolyPoint3D* points, int factor);

// ---------------------------------------------------------------------------------------------
// Culling, depth order, drawing
// ---------------------------------------------------------------------------------------------

// Edge-list entry of the rasteriser: boundary column, then u and v in 16.16.
typedef struct Edge3D {
    int32_t X, U, V;
} Edge3D;
// Rows 0..hAC of the current triangle (row 0 is its top corner's row) once the triangle call
// returns; once Z3D_DrawModel returns, what calling it for each triangle drawn, in turn, would
// have left (the draw loop fills without the lists and writes them after its last triangle).
extern Edge3D Left[240];
extern Edge3D Right[240];

#ifdef __cplusplus
extern "C++" {
// centres[i].X, Y, Z = middle of triangle i's bounding box in model space.
void Z3D_SetupCBuffer(Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles,
                      PolyPoint3D* centres);
// 1 when the record's normal, turned by the model's rotations (zero angles skipped), has a
// depth of 0 or more; 0 when it faces away.
int Z3D_Culling(Model3D& model, CullVector3D& record);

#if OSTRA_DESKTOP
// Transforms, culls (BackCull), orders back to front (DepthSort: the first 256 triangles by
// their centres, any further ones after them in list order) and fills every triangle.
void Z3D_DrawModel(SDL_Surface* target, Model3D& model, PolyPoint3D* vertices,
                   DeltaList3D* triangles, CullVector3D* culling, PolyPoint3D* centres);
// Fills one triangle inside the render bounds (rows exclusive, columns inclusive), clipped to
// the screen whatever its corners; a TextureNo outside 0..63 fills flat. 1 when drawn, 0 when
// degenerate (three equal x or three equal y) or a corner names no vertex (0..PointCount-1).
int Z3D_TextureDelta(SDL_Surface* target, Model3D& model, PolyPoint3D* vertices,
                     DeltaList3D& triangle);
// One pixel per corner of every triangle, in its Color, clipped to the screen.
void Z3D_DotPoly(SDL_Surface* target, Model3D& model, PolyPoint3D* vertices,
                 DeltaList3D* triangles);
// Three lines per triangle (P1-P2, P2-P3, P3-P1), in its Color, clipped to the screen.
void Z3D_LinePoly(SDL_Surface* target, Model3D& model, PolyPoint3D* vertices,
                  DeltaList3D* triangles);
#else
void Z3D_DrawModel(Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles,
                   CullVector3D* culling, PolyPoint3D* centres);
int Z3D_TexturePoly(Model3D& model, PolyPoint3D* vertices, DeltaList3D& triangle);
void Z3D_DotPoly(Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles);
void Z3D_LinePoly(Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles);
#endif
}
#endif

// ---------------------------------------------------------------------------------------------
// Files and the texture store
// ---------------------------------------------------------------------------------------------

OSTRA_CONSTANT(int, Z3D_TextureSlots, 64)
OSTRA_CONSTANT(int, Z3D_TextureTexels, 32 * 32)
// 64 slots of 32x32 RGB565 texels; texel (u, v) of slot n is element n * 1024 + v * 32 + u.
extern uint16_t Texture[Z3D_TextureSlots * Z3D_TextureTexels];

// What a checked file call found. On any failure nothing in memory and no existing file changed.
typedef enum Z3D_FileResult {
    Z3D_FileOK = 0,
    Z3D_FileCannotOpen,   // the file could not be opened or created
    Z3D_FileTooShort,     // shorter than its header or its counts say
    Z3D_FileBadCounts,    // a negative count
    Z3D_FileOverCapacity, // more records than the caller's arrays hold
    Z3D_FileWriteFailed,  // a write, flush or rename failed
    Z3D_FileBadSlot,      // a texture slot outside 0..63
    Z3D_FileBadPicture,   // a picture that is not a usable BMP of at least 32x32
    Z3D_FileReadFailed,   // the system failed a read (for example, the path is a folder)
    Z3D_FileNoMemory      // no memory for the records or for a picture's conversion
} Z3D_FileResult;
// A short English text for a result ("cannot open", "write failed", ...).
const char* Z3D_FileResultText(Z3D_FileResult result);
// The same, followed for a failure of the system by its reason as the last checked call met
// it: "cannot open: Permission denied", "write failed: No space left on device". The text
// stays valid until the next call.
const char* Z3D_FileReason(Z3D_FileResult result);
// Bytes after the last record (after 2048 bytes for a texture) that the last successful load
// read past: what another program padded the file with. The load takes the records the
// header counts, as the format defines; the caller may say that the rest was ignored.
uint64_t Z3D_FileExtraBytes(void);

#ifdef __cplusplus
extern "C++" {
// Loads a model whose counts fit in capacity vertices and capacity triangles; on failure the
// header and both arrays are left exactly as they were. Only regular files are read: a FIFO or
// device is refused at once (cannot open: not a regular file), never waited on.
Z3D_FileResult Z3D_LoadModelChecked(const char* path, Model3D& model, PolyPoint3D* points,
                                    DeltaList3D* tris, int capacity);
// Writes the model to a temporary file beside path and renames it over path once complete and
// flushed to the disk; negative counts are refused. A write-protected file is refused
// (cannot open: Permission denied); a symbolic link is written through to the file it names;
// the file keeps the old file's mode and, where the caller may set it, its owner (safefiles.h).
Z3D_FileResult Z3D_SaveModelChecked(const char* path, Model3D& model, PolyPoint3D* points,
                                    DeltaList3D* tris);
// The plain forms: capacity 256, result dropped.
void Z3D_LoadModel(const char* path, Model3D& model, PolyPoint3D* points, DeltaList3D* tris);
void Z3D_SaveModel(const char* path, Model3D& model, PolyPoint3D* points, DeltaList3D* tris);
}
#endif

// Raw 2048-byte texture files; a bad file or slot leaves the store unchanged.
Z3D_FileResult Z3D_LoadTextureChecked(const char* path, int slot);
Z3D_FileResult Z3D_SaveTextureChecked(const char* path, int slot);
void Z3D_LoadTexture(const char* path, int slot);
void Z3D_SaveTexture(const char* path, int slot);
#if OSTRA_DESKTOP
// Top-left 32x32 pixels of a BMP into slot: RGB565 pictures copied unchanged, other depths
// converted through SDL; a picture smaller than 32x32 leaves the slot unchanged. Only regular
// files are read, and a header declaring more than 4096x4096 pixels is refused before SDL
// decodes (and allocates for) anything.
Z3D_FileResult Z3D_LoadTextureBMPChecked(const char* path, int slot);
void Z3D_LoadTextureBMP(const char* path, int slot);
#endif

#if !OSTRA_DESKTOP
// ---------------------------------------------------------------------------------------------
// The calls above that take records by reference, taking pointers: the same calls for C
// programs (kit/references.cpp). Each does exactly what its reference form does.
// ---------------------------------------------------------------------------------------------

void Z3D_SetVertex(int x, int y, int z, PolyPoint3D* point);
void Z3D_SetDeltaList(int p1, int p2, int p3, DeltaList3D* tri);
void Z3D_SetDeltaUV(int u1, int v1, int u2, int v2, int u3, int v3, DeltaList3D* tri);
void Z3D_SetUseTexture(int use, DeltaList3D* tri);
void Z3D_SetTexture(int slot, DeltaList3D* tri);
void Z3D_SetColor(uint16_t colour, DeltaList3D* tri);
void Z3D_TransformModel(Model3D* model, PolyPoint3D* points);
void Z3D_SetupCBuffer(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangles,
                      PolyPoint3D* centres);
int Z3D_Culling(Model3D* model, CullVector3D* record);
void Z3D_DrawModel(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangles,
                   CullVector3D* culling, PolyPoint3D* centres);
int Z3D_TexturePoly(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangle);
void Z3D_DotPoly(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangles);
void Z3D_LinePoly(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangles);
Z3D_FileResult Z3D_LoadModelChecked(const char* path, Model3D* model, PolyPoint3D* points,
                                    DeltaList3D* tris, int capacity);
Z3D_FileResult Z3D_SaveModelChecked(const char* path, Model3D* model, PolyPoint3D* points,
                                    DeltaList3D* tris);
void Z3D_LoadModel(const char* path, Model3D* model, PolyPoint3D* points, DeltaList3D* tris);
void Z3D_SaveModel(const char* path, Model3D* model, PolyPoint3D* points, DeltaList3D* tris);
#endif

OSTRA_KIT_END

#endif
