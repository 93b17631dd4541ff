// The fixed-point tables and the engine's small arithmetic helpers.
#include "ostra3d.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

int32_t* Cs;
int32_t* Sn;
int32_t* Space32;
int32_t* M32;
int32_t* T31;
VBuffer3D* vbuffer;
int32_t Gap3D[Gap3DRows * Gap3DColumns];

namespace {

template <typename T> T* allocateZeroed(T*& table, size_t entries) {
    if (table == nullptr) {
        table = static_cast<T*>(std::calloc(entries, sizeof(T)));
        if (table == nullptr) {
            // Nothing in the engine can run without its tables.
            std::fputs("Ostra3D: no memory for the engine's tables\n", stderr);
            std::abort();
        }
    }
    return table;
}

// Allocates the heap tables that are missing, zero-filled, in their fixed order.
void allocateTables() {
    allocateZeroed(Cs, 360);
    allocateZeroed(Sn, 360);
    allocateZeroed(Space32, 640);
    allocateZeroed(M32, 640);
    allocateZeroed(T31, 640);
    allocateZeroed(vbuffer, 256);
}

// The tables exist, zero-filled, from program start.
struct TableStartup {
    TableStartup() { allocateTables(); }
} tableStartup;

// 65536 * f truncated toward zero. Values that are whole numbers in exact arithmetic (0.5,
// 1 and 0 times 65536) can come out a hair below in double precision; they are snapped to the
// whole number first, since every other entry lies far from one.
int32_t truncatedFixed(double f) {
    double v = 65536.0 * f;
    double nearest = std::round(v);
    if (std::fabs(v - nearest) < 1e-6) return static_cast<int32_t>(nearest);
    return static_cast<int32_t>(std::trunc(v));
}

struct StoredEntry {
    bool cosine;
    int degree;
    int32_t value;
};

// Entries that the tables hold one step off the truncated value; programs built on the engine
// rely on these exact numbers.
const StoredEntry storedExceptions[] = {
    {true, 60, 32767},    {true, 69, 23485},    {true, 137, -47930},  {true, 240, -32767},
    {true, 249, -23485},  {true, 317, 47930},   {false, 150, 32767},  {false, 227, -47930},
    {false, 297, -58392}, {false, 330, -32767}, {false, 339, -23485},
};

void fillTables() {
    for (uint32_t i = 1; i < 640; i++) M32[i] = static_cast<int32_t>(0x200000u / i);
    for (int32_t i = 0; i < 640; i++) Space32[i] = i << 16;
    for (uint32_t i = 1; i < 640; i++) T31[i] = static_cast<int32_t>(0x1F0000u / i);
    for (uint32_t i = 1; i < 640; i++)
        for (uint32_t j = 1; j < 480; j++)
            Gap3D[i * 480 + j] = static_cast<int32_t>(static_cast<uint32_t>(Space32[i]) / j);

    const double radiansPerDegree = std::acos(-1.0) / 180.0;
    for (int d = 0; d < 360; d++) {
        Cs[d] = truncatedFixed(std::cos(d * radiansPerDegree));
        Sn[d] = truncatedFixed(std::sin(d * radiansPerDegree));
    }
    for (const StoredEntry& e : storedExceptions) (e.cosine ? Cs : Sn)[e.degree] = e.value;
}

} // namespace

#if OSTRA_DESKTOP
void Setup3D() {
#else
void Z3D_Setup() {
#endif
    // After Z3D_CleanUp the tables are gone; a new set-up brings them back.
    allocateTables();
    fillTables();
}

void Z3D_CleanUp() {
    // The pointers are cleared too, so that a later set-up allocates afresh instead of writing
    // into freed memory.
    std::free(Cs);
    std::free(Sn);
    std::free(Space32);
    std::free(M32);
    std::free(T31);
    std::free(vbuffer);
    Cs = Sn = Space32 = M32 = T31 = nullptr;
    vbuffer = nullptr;
}

namespace {

int distance2D(int dx, int dy) {
    int a = std::abs(dx), b = std::abs(dy);
    if (a < b) std::swap(a, b);
    int m = b + (b >> 1);
    return a - (a >> 5) - (a >> 7) + (m >> 2) + (m >> 6);
}

int distance3D(int dx, int dy, int dz) {
    int a = std::abs(dx), b = std::abs(dy), c = std::abs(dz);
    if (a < b) std::swap(a, b);
    if (a < c) std::swap(a, c);
    int s = b + c;
    return a - (a >> 4) + (s >> 2) + (s >> 3);
}

} // namespace

#if OSTRA_DESKTOP
int FindDistance2D(int dx, int dy) {
    return distance2D(dx, dy);
}
int FindDistance3D(int dx, int dy, int dz) {
    return distance3D(dx, dy, dz);
}
#else
int Z3D_FindDistance2D(int dx, int dy) {
    return distance2D(dx, dy);
}
int Z3D_FindDistance3D(int dx, int dy, int dz) {
    return distance3D(dx, dy, dz);
}
#endif

uint16_t Ostra_GetInt(uint32_t value) {
    return static_cast<uint16_t>(value >> 16);
}
