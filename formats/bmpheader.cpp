// BMP headers.
#include "bmpheader.h"

#include <cerrno>

#include "safefiles.h"

namespace {

uint32_t le32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint16_t le16(const unsigned char* b) {
    return uint16_t(b[0] | b[1] << 8);
}

} // namespace

int BmpHeader_Read(FILE* file, BmpHeader& header) {
    // File header (14 bytes), then the info header: its size (4), then for the 12-byte core
    // header 16-bit width and height, for every later one 32-bit width and height, planes and
    // bits per pixel, compression.
    unsigned char b[34] = {};
    size_t got = fread(b, 1, sizeof b, file);
    int failed = ferror(file) ? (errno ? errno : EIO) : 0;
    if (fseek(file, 0, SEEK_SET) != 0 && !failed) failed = errno;
    if (failed) return failed;
    if (got < 26 || b[0] != 'B' || b[1] != 'M') return BmpHeader_NotBmp;
    uint32_t infoSize = le32(b + 14);
    int64_t width, height;
    if (infoSize == 12) {
        width = le16(b + 18);
        height = le16(b + 20);
        header.bitsPerPixel = le16(b + 24);
        header.compression = 0;
    } else {
        if (infoSize < 16 || got < 30) return BmpHeader_NotBmp;
        width = int32_t(le32(b + 18));
        height = int32_t(le32(b + 22));
        header.bitsPerPixel = le16(b + 28);
        header.compression = got >= 34 ? le32(b + 30) : 0;
        if (height < 0) height = -height; // rows from the top down
    }
    if (width <= 0 || height <= 0) return BmpHeader_NotBmp;
    if (width > BmpHeader_MaxSide || height > BmpHeader_MaxSide) return BmpHeader_TooLarge;
    header.width = int32_t(width);
    header.height = int32_t(height);
    return 0;
}

int BmpHeader_ReadFile(const char* path, BmpHeader& header) {
    int reason = 0;
    FILE* file = SafeFile_FOpenRead(path, &reason);
    if (!file) return reason;
    reason = BmpHeader_Read(file, header);
    fclose(file);
    return reason;
}

const char* BmpHeader_Reason(int reason) {
    switch (reason) {
    case BmpHeader_NotBmp:
        return "not a BMP picture";
    case BmpHeader_TooLarge:
        return "larger than 4096x4096 pixels";
    }
    return SafeFile_Reason(reason);
}
