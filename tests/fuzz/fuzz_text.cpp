// Bitmap-font text on the handheld: TXT_Setup on any font picture and cell geometry, then
// TXT_DrawText and TXT_DrawLetter with any position, text and glyph number.
//
// Input: cell width, cell height, rows and columns (one byte each), x and y (two bytes each,
// signed), one glyph byte, then the font file's length (two bytes), the font file and the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ostra2d.h"
#include "ostratxt.h"
#include "scratch_file.h"
#include "target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 11) return 0;
    const int width = data[0] % 40, height = data[1] % 40;
    const int rows = data[2] % 16, columns = data[3] % 24;
    const int x = int16_t(data[4] | data[5] << 8), y = int16_t(data[6] | data[7] << 8);
    const int glyph = int8_t(data[8]);
    size_t fontBytes = size_t(data[9] | data[10] << 8);
    const uint8_t* rest = data + 11;
    size_t restSize = size - 11;
    if (fontBytes > restSize) fontBytes = restSize;

    static TestTarget target;
    const char* path = writeScratch(rest, fontBytes, ".bmp");
    TXT_Setup(path, width, height, rows, columns);
    std::string text(reinterpret_cast<const char*>(rest + fontBytes), restSize - fontBytes);
    TXT_DrawText(x, y, &text[0]);
    TXT_DrawLetter(x, y, glyph);
    return 0;
}
