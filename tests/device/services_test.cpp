// The delivered framebuffer backend, text, button and timing modules on the device, against
// fake device files (run by run_device.sh; the button file holds the words 0x00000101 and
// 0x00001000, then ends). Leaves marks for the harness in the device files: 0x5A5A at register
// offset 0x100 and a Video_Cls2 (0xF800, 0x001F) frame in the framebuffer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "check.h"
#include "ostra2d.h"
#include "ostra3d.h"
#include "ostrajoy.h"
#include "ostratime.h"
#include "ostratxt.h"
#include "primitives.h"

namespace {

void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A 24-bit BMP of width x height (width a multiple of 4, so rows need no padding), bottom row
// first; pixel(x, y) gives the top-down picture's blue, green, red.
template <typename Pixel> bool writeBMP(const char* path, int width, int height, Pixel pixel) {
    std::vector<unsigned char> b = {'B', 'M'};
    put32(b, 54 + 3 * width * height);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    b.resize(54, 0);
    b[26] = 1;
    b[28] = 24;
    for (int y = height - 1; y >= 0; y--)
        for (int x = 0; x < width; x++) {
            const uint32_t bgr = pixel(x, y);
            for (int i = 0; i < 3; i++) b.push_back(static_cast<unsigned char>(bgr >> (8 * i)));
        }
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

void backendMapsTheDevicesAndShowsFrames() {
    Video_Setup();
    CHECK(gp2x_memregs != nullptr);
    CHECK(fb != nullptr);
    CHECK_EQ(VScreen[239], 239 * 320);
    CHECK_EQ(ALPHA[50][31], 15);
    if (!gp2x_memregs || !fb) return;
    gp2x_memregs[0x100 / 2] = 0x5A5A;

    Video_Cls(0xF800);
    int red = 0;
    for (uint16_t p : bb) red += p == 0xF800;
    CHECK_EQ(red, 76800);

    // Frame pacing on the runtime's microsecond clock: the second frame waits for 16,666 ticks.
    Video_SyncRate(60);
    CHECK_EQ(FrameTime, 16666);
    Video_Cls2(0xF800, 0x001F);
    Video_Sync();
    const uint32_t first = FrameLastTime;
    Video_Sync();
    CHECK(FrameLastTime - first >= 16666);
    CHECK_EQ(fb[0], 0x001FF800);
    CHECK_EQ(fb[76800 / 2 - 1], 0x001FF800);
}

void pictureRowsComeBottomFirst() {
    // 4 x 2: the file's first row (the bottom one) is red, its second (the top one) white.
    CHECK(writeBMP("four.bmp", 4, 2, [](int, int y) { return y == 0 ? 0xFFFFFFu : 0xFF0000u; }));
    unsigned short picture[8] = {};
    CHECK_EQ(Video_LoadBMP24("four.bmp", 4, 2, picture), 1);
    CHECK_EQ(picture[0], 0xFFFF);
    CHECK_EQ(picture[4], 0xF800);
    CHECK_EQ(Video_LoadBMP24("four.bmp", 0, 2, picture), -1);
}

void textDrawsGlyphsFromTheFontPicture() {
    // 16 x 6 cells of 4 x 4 pixels; glyph g's cell has one white pixel at column g % 4, row
    // g / 4 % 4 of the cell.
    CHECK(writeBMP("font.bmp", 64, 24, [](int x, int y) {
        const int g = y / 4 * 16 + x / 4;
        return x % 4 == g % 4 && y % 4 == g / 4 % 4 ? 0xFFFFFFu : 0u;
    }));
    TXT_Setup("font.bmp", 4, 4, 6, 16);
    CHECK_EQ(AlphaPos[17], 16 * 16 + 4);
    Video_Cls(0);
    CHECK_EQ(TXT_DrawText(10, 10, "AB"), 1);
    // A is glyph 33 (white at 1, 0 of its cell), B glyph 34 (2, 0), one blank column between.
    int white = 0;
    for (uint16_t p : bb) white += p == 0xFFFF;
    CHECK_EQ(white, 2);
    CHECK_EQ(bb[10 * 320 + 10 + 1], 0xFFFF);
    CHECK_EQ(bb[10 * 320 + 15 + 2], 0xFFFF);
    CHECK_EQ(TXT_DrawText(-1, 0, "A"), -1);
    TXT_Clean();
}

void buttonsComeWordByWord() {
    CHECK_EQ(JOY_Setup(), 1);
    CHECK_EQ(JOY_Read(), 0x101);
    CHECK_EQ(JOY_Button(1u << 8), 1);
    CHECK_EQ(JOY_Button(0), 0);
    CHECK_EQ(JOY_Read(), 0x1000);
    CHECK_EQ(JOY_Button(0xFFFFFFFFu), 1);
    CHECK_EQ(JOY_Button(1u << 8), 0);
    // The file ends: nothing read, and the last word stays.
    CHECK_EQ(JOY_Read(), 99);
    CHECK_EQ(JBUFF, 0x1000);
    CHECK_EQ(JOY_Clean(), 0);
}

void delaysWaitOnTheClock() {
    TIME_Setup();
    CHECK_EQ(TPS, 1000000);
    CHECK_EQ(TickMS, 1000);
    const uint32_t start = static_cast<uint32_t>(clock());
    TIME_Delay(20);
    CHECK(static_cast<uint32_t>(clock()) - start >= 20000);
    TIME_Delay(0);
}

// A save goes through a temporary beside the file, fsync, rename and a sweep of the folder for
// stale temporaries: the runtime's file calls on the device's kernel.
void modelFilesRoundTrip() {
    Model3D model{};
    PolyPoint3D points[3] = {};
    DeltaList3D tris[1] = {};
    Z3D_SetVertex(1, 2, 3, points[0]);
    Z3D_SetVertex(-40, 5, 6, points[1]);
    Z3D_SetVertex(7, -8, 90, points[2]);
    Z3D_SetDeltaList(0, 1, 2, tris[0]);
    Z3D_SetColor(0xF81F, tris[0]);
    model.PointCount = 3;
    model.PolyCount = 1;
    CHECK_EQ(Z3D_SaveModelChecked("model.vxm", model, points, tris), Z3D_FileOK);
    CHECK_EQ(Z3D_SaveModelChecked("model.vxm", model, points, tris), Z3D_FileOK); // replaces
    Model3D back{};
    PolyPoint3D readPoints[3] = {};
    DeltaList3D readTris[1] = {};
    CHECK_EQ(Z3D_LoadModelChecked("model.vxm", back, readPoints, readTris, 3), Z3D_FileOK);
    CHECK_EQ(back.PointCount, 3);
    CHECK_EQ(readPoints[1].X, -40);
    CHECK_EQ(readPoints[2].Z, 90);
    CHECK_EQ(readTris[0].Color, 0xF81F);
    std::FILE* f = std::fopen("model.vxm", "rb");
    CHECK(f != nullptr);
    if (f) {
        std::fseek(f, 0, SEEK_END);
        CHECK_EQ(std::ftell(f), 60 + 3 * 24 + 48);
        std::fclose(f);
    }
    CHECK_EQ(Z3D_LoadModelChecked("missing.vxm", back, readPoints, readTris, 3) == Z3D_FileOK, 0);
}

} // namespace

int main() {
    backendMapsTheDevicesAndShowsFrames();
    pictureRowsComeBottomFirst();
    textDrawsGlyphsFromTheFontPicture();
    buttonsComeWordByWord();
    delaysWaitOnTheClock();
    modelFilesRoundTrip();
    // Video_Cls2's frame stays in the framebuffer for the harness.
    return checkResult("device services");
}
